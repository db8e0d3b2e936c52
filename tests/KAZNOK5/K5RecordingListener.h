// A listener that keeps a copy of every record it is given, in order.
#pragma once

#include "KAZNOK5/Main/K5DisplayListener.h"

#include <cstring>
#include <string>
#include <vector>

namespace velka::test {

// A text field of a packed record, copied out first (it may lie at an odd
// address).
inline std::u16string FieldText(const void* field)
{
    // One element longer than the field and zeroed, so a text that fills all kTextChars still ends
    // in a zero.
    WCHAR text[k5::kTextChars + 1] {};
    // Copies the full kTextChars units whatever the text's length, so the field must be at least
    // that long.
    std::memcpy(text, field, sizeof(WCHAR) * k5::kTextChars);
    return text;
}

// Calls holds the order across all kinds, while the typed lists hold the contents: the second
// "key" in calls is keys[1]. There is no lock, so reading the lists while another thread delivers
// records needs outside synchronisation.
template <class Profile>
class K5RecordingListener : public IK5DisplayListener<Profile> {
public:
    using Base = IK5DisplayListener<Profile>;

    int OnModuleVersion(const typename Base::Version* record) override { return Note("version", versions, *record); }
    int OnModuleIdInfo(const k5::ModuleIdInfo* record) override { return Note("id", ids, *record); }
    int OnModuleStatusInfo(const typename Base::Status* record) override { return Note("status", statuses, *record); }
    int OnScreenData(const typename Base::Screen* record) override
    {
        calls.push_back("screen");
        // Copies only the ScreenLength bytes in use, not the whole record, so the bytes stay valid
        // after the caller reuses its buffer.
        screens.emplace_back(record->Screen, record->Screen + record->ScreenLength);
        lengths.push_back(record->ScreenLength);
        return 1;
    }
    int OnModuleKey(const typename Base::Key* record) override { return Note("key", keys, *record); }
    // Has the same record type as OnModuleStatusInfo but its own list, so a resend isn't counted
    // as a new status.
    int TriggerResend(const typename Base::Status* record) override { return Note("resend", resends, *record); }
    int OnDisplayCode200E(int code) override
    {
        calls.push_back("code");
        codes.push_back(code);
        return 1;
    }

    std::vector<std::string> calls;
    std::vector<typename Base::Version> versions;
    std::vector<k5::ModuleIdInfo> ids;
    std::vector<typename Base::Status> statuses;
    std::vector<typename Base::Status> resends;
    std::vector<typename Base::Key> keys;
    std::vector<std::vector<BYTE>> screens;
    std::vector<int> lengths;
    std::vector<int> codes;

private:
    template <class Record>
    int Note(const char* name, std::vector<Record>& list, const Record& record)
    {
        calls.push_back(name);
        list.push_back(record);
        return 1;
    }
};

}
