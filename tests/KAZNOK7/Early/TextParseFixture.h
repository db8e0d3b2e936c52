// A fixture for one earlier library's 0x3480 parse: a text state on the heap
// (16 KiB of slots), a record parsed into it, and its slots read back.
#pragma once

#include "KAZNOK7/Main/Early/TextState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velka::test {

template <void (*ParseText)(const BYTE*, int, early::TextState&)>
struct TextParseFixture : testing::Test {
    std::unique_ptr<early::TextState> state { std::make_unique<early::TextState>() };

    void Parse(const std::vector<BYTE>& record) { ParseText(record.data(), static_cast<int>(record.size()), *state); }
    std::u16string Display(int slot) const { return state->displayTexts[slot]; }
    std::u16string Phone(int slot) const { return state->phoneTexts[slot]; }
};

}
