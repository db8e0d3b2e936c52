// End to end, per library through dlopen: the simulator plays a drive
// (candump replay, CAN text records, 422 records, pictures) on a
// pseudo-terminal; every entry's last record must equal what the same
// messages give in this process, field by field, and the entries' record
// pointers must be the getters'.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "tests/KAZNOK7/Bridge/BridgeHost.h"
#include "tests/KAZNOK7/Bridge/BridgeTestSupport.h"
#include "tests/KAZNOK7/Decoders/DecoderTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/Options.h"
#include "tools/velka-sim/Simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace velka::test;
using namespace std::chrono_literals;

// Used twice in RunDrive: as the port number given to Init and inside the variable name VELKA_COM6
// that leads to the pseudo-terminal. Both have to agree or the library opens something else.
constexpr int kPort = 6;
// An upper limit only; the wait ends as soon as the closing key event is seen.
constexpr int kArrivalMs = 20000;

// A drive as candump logged it: status, climate, station, play and keys.
constexpr const char* kDrive = R"(# head unit and climate unit
(1436509052.000000) can0 006#5020151420080045
(1436509052.001000) can0 006#50CE151433E800FF
(1436509052.002000) can0 028#0A0C0E1012140032
(1436509052.003000) can0 029#26581F5C0D000000
(1436509052.004000) can0 02B#2100000000000000
(1436509052.005000) can0 016#3115000000000000
(1436509052.006000) can0 03A#1100102207020130
(1436509052.007000) can0 03B#50110E1234000000
(1436509052.008000) can0 019#123456780FFF551A
(1436509052.009000) can0 101#1400000000000000
(1436509052.010000) can0 102#00123500071D0002
(1436509052.011000) can0 103#08F0400321CD0001
(1436509052.012000) can0 104#0410480911223344
(1436509052.013000) can0 111#F49021FF00001234
(1436509052.014000) can0 11B#2C30620A0001000A
(1436509052.015000) can0 106#123456789ABCDEF0
(1436509052.016000) can0 107#21CD080100000000
(1436509052.017000) can0 114#02040000000000CD
(1436509052.018000) can0 051#0010000000000000
(1436509052.019000) can0 06B#0000000000000001
(1436509052.020000) can0 131#0A0000000C000000
(1436509052.021000) can0 132#02110D1100200004
(1436509052.022000) can0 134#0300000000000000
(1436509052.023000) can0 16A#0130000000000000
(1436509052.024000) can0 502#2658010203040000
(1436509052.025000) can0 531#8300000000000000
(1436509052.026000) can0 009#0000000000000000
(1436509052.027000) can0 006#5032151420080045
)";

// Texts, pictures, then the key event that ends the drive.
constexpr const char* kScenario = R"(replay drive.log
cantext 21 53 00 02 00 03 03 4B 49 4D 84 31 00 32 00
text422 7F 00 00 00 00 00 02 22 45 31 02 68 69 82 41 00
text422 7F 00 00 00 00 00 01 05
picture 50 5 gradient
picture 44 5 gradient plain
can 132#FF100C0000000000
can 63D#0000000000000021
)";

// What the host's entries received: order, the last record of each, and
// the record pointers.
struct Seen {
    // The library calls the entries while the test thread polls done, so both sides take this
    // lock. The test body reads the other fields without it, after Remove has returned.
    std::mutex mutex;
    std::vector<std::string> order;
    // Overwritten at each call, so comparisons see the final record of an entry; earlier ones
    // survive only in order.
    std::map<std::string, std::vector<BYTE>> last;
    std::map<std::string, const void*> pointer;
    // Kept one by one, unlike last, because the drive sends two pictures and both are checked.
    std::vector<std::vector<BYTE>> pictures;
    // How many bytes the two main-record entries copy. It must be set for the profile before
    // callbacks are registered.
    std::size_t normalSize { sizeof(AudioNormalInfo) };
    bool done { false };

    // Copies the bytes during the callback, since the record is the library's memory and later
    // messages change it. A null record adds the name to order and leaves last and pointer alone.
    // The lock covers the whole update, so name, bytes and address belong to the same call.
    void Keep(const char* name, const void* record, std::size_t size)
    {
        std::lock_guard lock(mutex);
        order.emplace_back(name);
        if (record) {
            const auto* bytes = static_cast<const BYTE*>(record);
            last[name].assign(bytes, bytes + size);
            pointer[name] = record;
        }
        if (std::strcmp(name, "OnPictureInfo") == 0)
            pictures.push_back(last[name]);
    }
};

// Takes the copy size from the record type. It fits entries whose record has one layout in both
// libraries; the main record goes through Seen::normalSize instead.
template <class Record>
int Keep(void* context, const char* name, const Record* record)
{
    static_cast<Seen*>(context)->Keep(name, record, sizeof(Record));
    return 1;
}

// The same table serves the loaded library and the in-process Reference, so a difference between
// the two recordings comes from what each side delivered and not from the recording.
K7CallbackTable HostTable()
{
    K7CallbackTable t {};
// The record type is spelled out for each entry because it decides how many bytes are kept; it
// also has to match the entry's signature to compile.
#define VELKA_KEEP(name, Record) t.name = [](void* c, const Record* r) { return Keep(c, #name, r); }
    VELKA_KEEP(OnModuleVersion, ModuleVersionInfo);
    VELKA_KEEP(OnModuleIdInfo, ModuleIdInfo);
    VELKA_KEEP(OnAudioSetupValueInfo, AudioSetupValueInfo);
    VELKA_KEEP(OnAudioClockSettingInfo, AudioClockSettingInfo);
    VELKA_KEEP(OnAudioBTInfo, AudioBTInfo);
    VELKA_KEEP(OnAudioIPODPlayInfo, AudioIPODPlayInfo);
    VELKA_KEEP(OnAudioUSBPlayInfo, AudioUSBPlayInfo);
    VELKA_KEEP(OnAudioMyMusicPlayInfo, AudioMyMusicPlayInfo);
    VELKA_KEEP(OnAudioDiscInfo, AudioDiscInfo);
    VELKA_KEEP(OnAudioRadioInfo, AudioRadioInfo);
    VELKA_KEEP(OnAudioMediaPlayInfo, AudioMediaPlayInfo);
    VELKA_KEEP(OnCANStringData, AudioStringData);
    VELKA_KEEP(On422StringData, AudioStringData);
    VELKA_KEEP(OnPictureInfo, PictureInfo);
    VELKA_KEEP(OnAHUSetTempInfo, AHUSetTempInfo);
    VELKA_KEEP(OnAHUStatusInfo, AHUStatusInfo);
    VELKA_KEEP(OnAHUCurrentTime, AHUCurrentTime);
    VELKA_KEEP(OnAHUExternaltempInfo, AHUExternaltempInfo);
    VELKA_KEEP(OnAHUModeInfo, AHUModeInfo);
    VELKA_KEEP(OnModuleStatusInfo, ModuleStatusInfo);
    VELKA_KEEP(OnKeyRecord, KeyRecordInfo);
#undef VELKA_KEEP
    // The main record's size is the library's (the Grandeur layout is longer).
    t.OnAudioNormalInfo = [](void* c, const AudioNormalInfo* r) {
        // The pointer type names the shorter layout. sizeof(*r) would cut the end off the Grandeur
        // record, and the comparison would miss differences there.
        auto* seen = static_cast<Seen*>(c);
        seen->Keep("OnAudioNormalInfo", r, seen->normalSize);
        return 1;
    };
    t.OnAudioSoundInfo = [](void* c, const AudioNormalInfo* r) {
        auto* seen = static_cast<Seen*>(c);
        seen->Keep("OnAudioSoundInfo", r, seen->normalSize);
        return 1;
    };
    // nullptr gives the compiler nothing to deduce Record from, so BYTE is named just to pick an
    // instance. With a null record, only the call order is kept.
    t.OnReserved1 = [](void* c, const void*) { return Keep<BYTE>(c, "OnReserved1", nullptr); };
    t.OnReserved2 = [](void* c, const void*) { return Keep<BYTE>(c, "OnReserved2", nullptr); };
    t.OnReserved3 = [](void* c, const void*) { return Keep<BYTE>(c, "OnReserved3", nullptr); };
    t.OnPictureClear = [](void* c) { return Keep<BYTE>(c, "OnPictureClear", nullptr); };
    t.OnAHUShowRequest = [](void* c) { return Keep<BYTE>(c, "OnAHUShowRequest", nullptr); };
    t.OnKeyEvent = [](void* c, int type, int flag) {
        auto* seen = static_cast<Seen*>(c);
        // Keep takes and releases the mutex itself, so it has to run before the lock below;
        // std::mutex is not recursive, and calling it under that lock would deadlock.
        Keep<BYTE>(c, "OnKeyEvent", nullptr);
        std::lock_guard lock(seen->mutex);
        // Stays true once set, so a later key event cannot undo it. The event's name is already in
        // order by then, which means a waiter that sees done also finds the whole sequence up to
        // it.
        seen->done = seen->done || (type == 1 && flag == 2);
        return 1;
    };
    return t;
}

// The same messages through this process's copy of the library code.
template <class Profile>
struct Reference {
    // table and seen come before main, which holds their addresses, so they outlive it.
    K7CallbackTable table { HostTable() };
    Seen seen;
    CK7Main<Profile> main;
    // Starts from a cleared library, because other tests in this process use the same global
    // object. normalSize is set before registration for the same reason as in RunDrive: the
    // callbacks read it.
    Reference()
    {
        ResetLibrary(K7Library<Profile>::Get());
        seen.normalSize = sizeof(typename Profile::AudioNormal);
        main.DisplayDB.SetListener(&main);
        main.RegisterCallbacks(&table, &seen);
    }
    // Runs the decoding on the calling thread, so a record is ready for comparison when this
    // returns.
    void Deliver(WORD id, const Bytes& data)
    {
        main.DisplayDB.OnMessage(id, data.data(), static_cast<int>(data.size()));
    }
    void DeliverMessage(const Bytes& message) // id, then data
    {
        // The id is stored low byte first: the bytes 06 30 become 0x3006. The message must have at
        // least these two bytes; exactly two give an empty payload.
        Deliver(static_cast<WORD>(message[0] | (message[1] << 8)), Bytes(message.begin() + 2, message.end()));
    }
    // Delivers the steps in scenario order and ignores their timing, which the compared records do
    // not depend on, apart from the picture's tick.
    void Play(const velka::sim::Scenario& scenario)
    {
        for (const auto& step : scenario.steps) {
            // A step may carry a message of its own, a list of CAN frames, or both; the message
            // goes first.
            if (step.kind == velka::sim::StepKind::Send)
                Deliver(step.id, step.data);
            for (const auto& frame : step.frames) {
                Bytes data(frame.data.begin(), frame.data.end());
                // Brings a frame to the fixed eight data bytes, with zeros added at the end of a
                // short one. A frame with id 0x132 is then delivered as 0x3132.
                data.resize(8, 0);
                Deliver(static_cast<WORD>(0x3000 + frame.id), data);
            }
        }
    }
};

// One getter, called through its own type.
template <class Fn>
const void* CallGetter(void* handle, const char* symbol, int id)
{
    // A symbol that is not exported gives null here instead of a crash, and the test's null check
    // on the getters reports it by entry name.
    const auto getter = reinterpret_cast<Fn>(dlsym(handle, symbol));
    return getter ? static_cast<const void*>(getter(id)) : nullptr;
}

// The twelve getters, by entry name.
std::map<std::string, const void*> Getters(void* handle, int id)
{
    // Keyed by entry name so the result lines up with Seen::pointer. Entries that have no getter
    // are left out.
    std::map<std::string, const void*> out;
    out["OnAudioNormalInfo"] = CallGetter<KAZNOK7_GetAudioNormalInfoFn>(handle, "KAZNOK7_GetAudioNormalInfo", id);
    // The status and sound entries hand out the same record, so one getter answers for both.
    out["OnAudioSoundInfo"] = out["OnAudioNormalInfo"];
    out["OnAudioSetupValueInfo"]
        = CallGetter<KAZNOK7_GetAudioSetupValueInfoFn>(handle, "KAZNOK7_GetAudioSetupValueInfo", id);
    out["OnAudioClockSettingInfo"]
        = CallGetter<KAZNOK7_GetAudioClockSettingInfoFn>(handle, "KAZNOK7_GetAudioClockSettingInfo", id);
    out["OnAudioBTInfo"] = CallGetter<KAZNOK7_GetAudioBTInfoFn>(handle, "KAZNOK7_GetAudioBTInfo", id);
    out["OnAudioIPODPlayInfo"] = CallGetter<KAZNOK7_GetAudioIPODPlayInfoFn>(handle, "KAZNOK7_GetAudioIPODPlayInfo", id);
    out["OnAudioUSBPlayInfo"] = CallGetter<KAZNOK7_GetAudioUSBPlayInfoFn>(handle, "KAZNOK7_GetAudioUSBPlayInfo", id);
    out["OnAudioMyMusicPlayInfo"]
        = CallGetter<KAZNOK7_GetAudioMyMusicPlayInfoFn>(handle, "KAZNOK7_GetAudioMyMusicPlayInfo", id);
    out["OnAudioRadioInfo"] = CallGetter<KAZNOK7_GetAudioRadioInfoFn>(handle, "KAZNOK7_GetAudioRadioInfo", id);
    out["OnAudioMediaPlayInfo"]
        = CallGetter<KAZNOK7_GetAudioMediaPlayInfoFn>(handle, "KAZNOK7_GetAudioMediaPlayInfo", id);
    out["OnCANStringData"] = CallGetter<KAZNOK7_GetAudioStringDataFn>(handle, "KAZNOK7_GetAudioStringData", id);
    // Both text entries pass one shared record, with separate fields for the CAN and the 422
    // texts.
    out["On422StringData"] = out["OnCANStringData"];
    out["OnAHUCurrentTime"] = CallGetter<KAZNOK7_GetAHUCurrentTimeFn>(handle, "KAZNOK7_GetAHUCurrentTime", id);
    out["OnAHUExternaltempInfo"]
        = CallGetter<KAZNOK7_GetAHUExternaltempInfoFn>(handle, "KAZNOK7_GetAHUExternaltempInfo", id);
    return out;
}

// Runs the drive against the library `Profile` names; fills `seen`.
template <class Profile>
void RunDrive(Seen& seen, velka::sim::Scenario& scenario, std::map<std::string, const void*>& getters)
{
    // The ASSERT macros leave only this function, which is why it returns void and hands its
    // results back through references. The caller has to check for a fatal failure before using
    // them.
    BridgeApi api;
    ASSERT_TRUE(api.Load(Profile::kLibraryName)) << dlerror();

    // Process id and library name keep runs apart when the typed cases execute in parallel.
    const auto folder = std::filesystem::temp_directory_path()
        / ("velka-decoders-" + std::to_string(getpid()) + "-" + Profile::kLibraryName);
    std::filesystem::create_directories(folder);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // flushed before LoadInputs reads them. They share a folder because the scenario names
    // drive.log without a path.
    std::ofstream(folder / "drive.log") << kDrive;
    std::ofstream(folder / "drive.scn") << kScenario;
    velka::sim::Options options;
    options.scenarioPath = (folder / "drive.scn").string();
    std::ostringstream log, errors;
    ASSERT_TRUE(velka::sim::LoadInputs(options, scenario, errors)) << errors.str();
    // The scenario is in memory from here on, so the files are no longer needed.
    std::filesystem::remove_all(folder);

    velka::sim::PtyLink link;
    ASSERT_TRUE(link.IsOpen());
    velka::sim::ModuleIdentity identity;
    // The same number is used for HostConfig below and for the reference's identity in the test;
    // changing one alone makes the module records differ.
    identity.vehicle = 57;
    velka::sim::SimulatorOptions simulatorOptions;
    simulatorOptions.announceMs = 0;
    simulatorOptions.quiet = true;
    simulatorOptions.speed = 0;
    simulatorOptions.baud = 0;
    velka::sim::Simulator simulator(link, identity, simulatorOptions, log, errors);
    simulator.Start();
    std::atomic<bool> stop { false };
    // The thread works on simulator, scenario and stop by reference, so it has to be joined before
    // they go out of scope.
    std::thread runner([&] { simulator.Run(&scenario, stop); });

    // Has to be in place before Init, which is given the port number and not the path.
    const ScopedEnv port("VELKA_COM" + std::to_string(kPort), link.Path());
    const K7CallbackTable table = HostTable();
    // Set before registration, because the callbacks read it without taking the lock.
    seen.normalSize = sizeof(typename Profile::AudioNormal);
    const DeviceConfig config = HostConfig(57);
    int id = -1;
    // Create supplies the id that the other calls need. Callbacks are registered before Init, so
    // the module's first messages already reach the table and the recorded order is complete from
    // its start.
    ASSERT_EQ(api.Create(&id), KAZNOK7_OK);
    ASSERT_EQ(api.RegisterCallbacks(id, &table, &seen), KAZNOK7_OK);
    ASSERT_EQ(api.Init(id, kPort, 115200, &config), KAZNOK7_OK);

    const auto deadline = velka::test::CaseDeadline(std::chrono::milliseconds(kArrivalMs));
    // Locks for each look, since the flag is written inside a callback.
    auto done = [&] {
        std::lock_guard lock(seen.mutex);
        return seen.done;
    };
    // Sleeps between looks without holding the mutex, so waiting does not hold up the callbacks.
    while (!done() && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // Asked while the id is still registered, so this must come before Remove. The pointers are
    // later compared as addresses and not read through.
    getters = Getters(api.handle, id);
    // The library is detached while the simulator still runs; only then is the simulator told to
    // stop and its thread joined. That order keeps the terminal's other end alive for the whole
    // time the library uses it.
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
    stop = true;
    runner.join();
    simulator.Stop();
    // Checked last, so that a drive that timed out still goes through the shutdown above before
    // the function returns. The simulator's output explains where it stopped.
    ASSERT_TRUE(done()) << log.str() << errors.str();
}

template <class Profile>
class EndToEnd : public testing::Test {
};
TYPED_TEST_SUITE(EndToEnd, BothLibraries);

TYPED_TEST(EndToEnd, EveryEntryWithTheRecordsOfTheDrive)
{
    Seen seen;
    velka::sim::Scenario scenario;
    std::map<std::string, const void*> getters;
    // A failed ASSERT in RunDrive returns here as if nothing had happened; the check below keeps
    // the test from comparing half-filled data.
    RunDrive<TypeParam>(seen, scenario, getters);
    if (this->HasFatalFailure())
        return;

    // Every entry but the reserved ones and the setup values.
    const char* expected[]
        = { "OnModuleVersion", "OnModuleIdInfo", "OnAudioNormalInfo", "OnAudioSoundInfo", "OnAudioClockSettingInfo",
              "OnAudioBTInfo", "OnAudioIPODPlayInfo", "OnAudioUSBPlayInfo", "OnAudioMyMusicPlayInfo", "OnAudioDiscInfo",
              "OnAudioRadioInfo", "OnAudioMediaPlayInfo", "OnCANStringData", "On422StringData", "OnPictureClear",
              "OnPictureInfo", "OnAHUSetTempInfo", "OnAHUStatusInfo", "OnAHUCurrentTime", "OnAHUExternaltempInfo",
              "OnAHUShowRequest", "OnAHUModeInfo", "OnModuleStatusInfo", "OnKeyRecord", "OnKeyEvent" };
    // Checks presence at any position, and names a missing entry directly; the exact sequence is
    // compared further down.
    for (const char* name : expected)
        EXPECT_NE(std::find(seen.order.begin(), seen.order.end(), name), seen.order.end()) << name;
    for (const char* name : { "OnReserved1", "OnReserved2", "OnReserved3", "OnAudioSetupValueInfo" })
        EXPECT_EQ(std::find(seen.order.begin(), seen.order.end(), name), seen.order.end()) << name;

    // Records the same as this process's decoding of the same messages.
    Reference<TypeParam> reference;
    // The module's three messages are delivered before the scenario, in the order the simulator
    // announces them. The full call order is compared below, so swapping two of them fails the
    // test.
    velka::sim::ModuleIdentity identity;
    identity.vehicle = 57;
    reference.DeliverMessage(identity.VersionMessage());
    reference.DeliverMessage(identity.IdentityMessage());
    reference.DeliverMessage(identity.StatusMessage());
    reference.Play(scenario);
    // Walks the reference's records. Entries without a record, such as OnKeyEvent, do not appear
    // in this map and are covered by the order comparison.
    for (const auto& [name, bytes] : reference.seen.last) {
        if (name == "OnPictureInfo")
            continue; // the tick differs; compared below
        // operator[] gives an empty vector for an entry that kept no record, so a missing one
        // fails here as a mismatch.
        EXPECT_EQ(seen.last[name], bytes) << name;
    }
    // Compares the complete sequence, so a call that is repeated, lost or out of place shows up
    // even when the last records agree.
    EXPECT_EQ(seen.order, reference.seen.order);

    // Entry pointers are the getters' records.
    for (const auto& [name, address] : getters) {
        // Applies to the setup values too: their getter must return a record although the entry
        // does not fire.
        EXPECT_NE(address, nullptr) << name;
        if (name != "OnAudioSetupValueInfo") { // never called
            EXPECT_EQ(seen.pointer[name], address) << name;
        }
    }

    // A clear before each picture, a show request right after a status.
    int clears = 0;
    int pictures = 0;
    // The two totals are compared after every entry. Clear, picture, clear, picture gives 0/1,
    // 1/1, 1/2, 2/2 and passes; a picture ahead of the first clear gives 1/0 and fails.
    for (std::size_t i = 0; i < seen.order.size(); ++i) {
        clears += seen.order[i] == "OnPictureClear";
        pictures += seen.order[i] == "OnPictureInfo";
        EXPECT_LE(pictures, clears) << i;
        if (seen.order[i] == "OnAHUShowRequest") {
            // The i > 0 test comes first, so a show request at the very start fails the check
            // without reading before the vector.
            EXPECT_TRUE(i > 0 && seen.order[i - 1] == "OnAHUStatusInfo") << i;
        }
    }

    // Both pictures (run-length coded and plain) arrive pixel for pixel.
    ASSERT_EQ(seen.pictures.size(), 2u);
    // Both scenario lines ask for the gradient, so one pattern serves for the coded and the plain
    // transfer.
    const Bytes pattern = velka::sim::PicturePattern("gradient", 0);
    // Comparing from here to the record's end skips the fields in front of the pixels. It needs
    // Pixels to stay the last member, without padding after it.
    const std::size_t pixelsAt = offsetof(PictureInfo, Pixels);
    for (const auto& picture : seen.pictures)
        EXPECT_EQ(Bytes(picture.begin() + static_cast<long>(pixelsAt), picture.end()), pattern);

    // A few values read back by hand.
    AudioStringData strings;
    // The stored bytes are copied into a real record, so fields can be read by name without
    // casting a byte buffer.
    std::memcpy(&strings, seen.last["OnCANStringData"].data(), sizeof strings);
    // The unary plus turns the field into a temporary int. GoogleTest takes its arguments by
    // reference, which a packed field cannot bind to, and a BYTE would be printed as a character.
    EXPECT_EQ(+strings.CanTextKind, 8);
    EXPECT_EQ(+strings.CanTextCount, 2);
    // In the scenario line, 03 stands before the three single bytes 4B 49 4D, and 84 before the
    // four bytes 31 00 32 00, which are "12" in little-endian UTF-16. The two cases cover both
    // text forms.
    EXPECT_EQ(VELKA_FIELD(strings.CanTexts[0]), "KIM");
    EXPECT_EQ(VELKA_FIELD(strings.CanTexts[1]), "12");
    std::memcpy(&strings, seen.last["On422StringData"].data(), sizeof strings);
    EXPECT_EQ(+strings.Text422Attributes[1], 33) << "the last record: class 01 05";
    EXPECT_EQ(+strings.Text422Count, 0);
    // The second 422 record brings no texts: the count drops to 0 while the earlier text stays in
    // its slot. Readers must go by the count.
    EXPECT_EQ(VELKA_FIELD(strings.Text422Texts[0]), "hi") << "kept from the record before";
    AudioMediaPlayInfo media;
    std::memcpy(&media, seen.last["OnAudioMediaPlayInfo"].data(), sizeof media);
    // Frame 111 starts with F4 90, whose first two six-bit groups are 61 and 9. They appear as
    // seconds and minutes unchanged: 61 seconds are not carried over into a tenth minute.
    EXPECT_EQ(VELKA_FIELD(media.PlayTime), "0:09:61");
    AudioNormalInfo normal;
    // Takes sizeof(AudioNormalInfo) bytes for both libraries. The Grandeur copy is longer, so this
    // reads its leading part, which is enough for the popup lines.
    std::memcpy(&normal, seen.last["OnAudioNormalInfo"].data(), sizeof normal);
    EXPECT_EQ(VELKA_FIELD(normal.PopupLines[0]), "7개의 파일을");
    AHUExternaltempInfo outside;
    std::memcpy(&outside, seen.last["OnAHUExternaltempInfo"].data(), sizeof outside);
    EXPECT_EQ(+outside.OutsideTemperature, 24);
}

}
