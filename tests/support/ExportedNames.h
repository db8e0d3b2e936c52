// The names a shared library exports (nm -D --defined-only).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace velka::test {

inline std::set<std::string> ExportedNames(const std::string& path)
{
    std::set<std::string> names;
    FILE* pipe = popen(("nm -D --defined-only " + path).c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[256];
        if (std::sscanf(line, "%63s %7s %255s", address, type, name) == 3)
            names.insert(name);
    }
    EXPECT_EQ(pclose(pipe), 0);
    return names;
}

}
