/*
 * Turns the command line into an Options value that is ready to use, or into a one-line error. The
 * arguments are read first; then the library's file name or --family picks the family and its
 * tables, and last the DeviceConfig is checked on those tables. That order lets the options and
 * the library come in any sequence. The DeviceConfig parser and the check can also be called on
 * their own, for a configuration that arrives later. The usage text takes its library lists from
 * the family tables.
 */
#include "tools/velka-bridge-host/Options.h"

#include "CECommonFiles/Util/CommandLine.h"
#include "CECommonFiles/Util/ParseNumber.h"
#include "tools/velka-bridge-host/Families.h"

#include <algorithm>
#include <filesystem>

namespace velka::bridgehost {

namespace {

using util::ParseNumber;

constexpr WORD kMsgIdDeviceConfig = 0x1009; // the link writes it over the first two bytes anyway
constexpr long long kMaxPort = 256; // "COM%d:" is clamped there
constexpr long long kMaxBaud = 4000000;

// The configuration of the main program's car: NW, unit 1, K73.
constexpr std::string_view kDefaultConfig = "maker=4,product=1,vehicle=61,parama=4,paramb=150";

bool SetConfigField(std::string_view key, std::string_view value, DeviceConfig& config, std::string& error)
{
    long long number = 0;
    // The limits match the field widths, WORD for these two and BYTE for the rest, so the casts
    // below lose nothing. The value is checked before the name: foo=300 is reported as a bad
    // value, foo=3 as an unknown field.
    const long long max = key == "vehicle" || key == "paramb" ? 0xFFFF : 0xFF;
    if (!ParseNumber(value, max, number)) {
        error = "bad value \"" + std::string(value) + "\" for " + std::string(key);
        return false;
    }
    if (key == "maker")
        config.MakerIndex = static_cast<BYTE>(number);
    else if (key == "product")
        config.ProductNumber = static_cast<BYTE>(number);
    else if (key == "vehicle")
        config.VehicleIndex = static_cast<WORD>(number);
    else if (key == "parama")
        config.ParamA = static_cast<BYTE>(number);
    else if (key == "paramb")
        config.ParamB = static_cast<WORD>(number);
    else {
        error = "unknown DeviceConfig field \"" + std::string(key) + "\" (maker, product, vehicle, parama, paramb)";
        return false;
    }
    return true;
}

// The family and tables for the library, by --family or by its file's name.
bool ResolveFamily(const std::string& familyName, Options& options, std::string& error)
{
    // The stem drops the directory and the last extension: build/bin/KAZNOK72013.so gives
    // KAZNOK72013.
    const std::string stem = std::filesystem::path(options.library).stem().string();
    const LibraryInfo* library = nullptr;
    // The lookup by name runs even when --family is given, because it also finds the library's own
    // entry, whose tables are preferred below.
    const BridgeFamily* byName = FamilyOfLibrary(stem, &library);
    if (!familyName.empty()) {
        options.family = FindFamily(familyName);
        if (options.family == nullptr) {
            error = "unknown family \"" + familyName + "\" (known: " + DescribeFamilies() + ")";
            return false;
        }
    } else {
        options.family = byName;
        if (options.family == nullptr) {
            error = "no known family has a library \"" + stem
                + "\"; name one with --family (known: " + DescribeFamilies() + ")";
            return false;
        }
    }
    // options.family is not null here, so equality means that the name lookup succeeded and
    // `library` points to its entry. For copy-of-the-library.so with --family "K7 2013" the two
    // differ, and the tables of the family's first library are used instead.
    options.tables = byName == options.family ? library->tables : options.family->libraries.front().tables;
    return true;
}

}

bool ParseDeviceConfig(std::string_view text, DeviceConfig& config, std::string& error)
{
    std::size_t at = 0;
    bool any = false;
    while (at < text.size()) {
        // Either separator ends an item, and the last item ends with the text. In "maker=4,
        // product=1" the blank after the comma makes an empty item, which is skipped below.
        const std::size_t end = std::min(text.find_first_of(", ", at), text.size());
        const std::string_view item = text.substr(at, end - at);
        // After the last item this lies one past the text's size, which ends the loop.
        at = end + 1;
        if (item.empty())
            continue;
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            error = "expected key=value in the DeviceConfig, got \"" + std::string(item) + "\"";
            return false;
        }
        // Fields go straight into `config`: those not named keep their values, and a repeated one
        // takes the last value. A failure leaves the earlier ones changed, so maker=5,foo=1
        // returns false with maker already 5. A caller that needs the old configuration on failure
        // has to pass a copy.
        if (!SetConfigField(item.substr(0, equals), item.substr(equals + 1), config, error))
            return false;
        any = true;
    }
    // A text of separators alone, such as ", ,", is an error just like an empty one.
    if (!any)
        error = "an empty DeviceConfig";
    return any;
}

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error)
{
    // The defaults go in before any argument is read, so --config vehicle=57 changes the vehicle
    // and leaves the other four fields at their defaults. A second --config builds on the first in
    // the same way.
    options.config.MessageId = kMsgIdDeviceConfig;
    ParseDeviceConfig(kDefaultConfig, options.config, error);
    std::string familyName;
    util::CommandLine line(argc, argv);
    for (std::string_view arg; line.Next(arg);) {
        auto value = [&](std::string_view& out) { return line.Value(out, error); };
        std::string_view v;
        long long number = 0;
        // Help returns at once, before a library is required or the configuration checked. The
        // caller has to look at options.help before using the rest, since the family is still
        // null.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return true;
        } else if (arg == "--port" || arg == "--baud") {
            if (!value(v))
                return false;
            // Zero passes ParseNumber and is refused separately, which leaves 1..256 for the port
            // and 1..4000000 for the baud rate. `number` is read only after a successful parse.
            if (!ParseNumber(v, arg == "--port" ? kMaxPort : kMaxBaud, number) || number == 0) {
                error = "bad value \"" + std::string(v) + "\" for " + std::string(arg);
                return false;
            }
            (arg == "--port" ? options.port : options.baud) = static_cast<int>(number);
        } else if (arg == "--config") {
            if (!value(v) || !ParseDeviceConfig(v, options.config, error))
                return false;
        } else if (arg == "--family") {
            if (!value(v))
                return false;
            // The name is only kept here; the family is resolved after the loop because the
            // library may follow on the command line.
            familyName = v;
        } else if (!arg.empty() && arg[0] == '-') {
            // A lone "-" ends up here too, so it cannot stand for standard input as a library.
            error = "unknown option " + std::string(arg);
            return false;
        } else if (options.library.empty()) {
            options.library = arg;
        } else {
            error = "one library only (\"" + std::string(arg) + "\" is a second)";
            return false;
        }
    }
    // This has to precede ResolveFamily, which works on the library's file name.
    if (options.library.empty()) {
        error = "no library given";
        return false;
    }
    if (!ResolveFamily(familyName, options, error))
        return false;
    // The defaults are checked as well, not just what --config gave: a library whose tables do not
    // reach vehicle 61 needs a --config with a vehicle inside them.
    return CheckDeviceConfig(options.config, options.tables, error);
}

bool CheckDeviceConfig(const DeviceConfig& config, const DeviceTableProfile& tables, std::string& error)
{
    if (IsValidDeviceConfig(&config, tables))
        return true;
    // The validator's own limits: the smaller of the library's and the master tables.
    const int makers = std::min(tables.makerCount, kMasterMakerCount);
    // The message prints counts as inclusive ranges, hence the minus one: a library table of 58
    // vehicles, if the master table is no shorter, reads as vehicle 0..57.
    const int vehicles = std::min(tables.vehicleCount, kMasterVehicleCount);
    error = "the DeviceConfig (maker " + std::to_string(config.MakerIndex) + ", vehicle "
        + std::to_string(config.VehicleIndex) + ", ParamA " + std::to_string(config.ParamA) + ", ParamB "
        + std::to_string(config.ParamB) + ") is not one the library's tables accept (maker 0.."
        + std::to_string(makers - 1) + ", vehicle 0.." + std::to_string(vehicles - 1) + ", parama 0.."
        + std::to_string(kParamAMax) + ", paramb " + std::to_string(kParamBMin) + ".." + std::to_string(kParamBMax)
        + ")";
    return false;
}

void PrintUsage(std::ostream& out)
{
    // The defaults in this text (port 4, baud 115200, the five config fields) are typed by hand
    // and have to follow Options and kDefaultConfig when those change. A closing parenthesis
    // directly followed by a double quote ends a raw string, so the text must not contain that
    // pair except where a list is inserted.
    out << R"(Usage: velka-bridge-host [options] LIBRARY

Loads a bridge library (e.g. build/bin/KAZNOK72013.so), creates one object,
registers a callback table and starts the object on "COM<port>:" with a
DeviceConfig. Each callback prints one line on standard output: the entry's
name, then its numbers by name and the fields of its record that changed since
that entry's last call (before the first: since the record's defaults). Lines
on standard input are keys sent to the module; at the end of the input, or on
SIGINT or SIGTERM, the object is removed (its threads end) and the host exits.

Options:
  --port N            the serial port "COM<N>:" (default 4; $VELKA_COM<N> names
                      its device, else /dev/ttyS<N-1>)
  --baud N            default 115200
  --config FIELDS     the DeviceConfig, key=value separated by commas: maker,
                      product, vehicle, parama, paramb (default maker=4,
                      product=1,vehicle=61,parama=4,paramb=150); checked on the
                      library's vehicle table
  --family NAME       the library's family, when its file name is not one of
                      those below; checked on the library's exports (families
                      with the same exports, such as the K5 libraries with
                      SendKey only, are told apart by the name alone)
  --help, -h          this text

The library's debug trace is off unless VELKA_TRACE names a file (or is set
empty: standard error).

Input lines (standard input; '#' starts a comment; numbers decimal or 0x hex;
a line out of range is reported on standard error and not sent):
  KEY [STATE [EXTRA]]   SendKey(id, KEY, STATE, EXTRA): KEY 0..255 (the key
                        message carries one byte), STATE 1 pressed or 0
                        released (default 1), EXTRA 0..255 (default 0). A key
                        that was not written is reported on standard error.
  variation V           UpdateAudioVariation(id, 0A 10 V), V 0..255
  params FIELDS         UpdateParams(id, DeviceConfig): the current one with
                        FIELDS changed (as --config), checked on the library's
                        tables as --config is

Libraries that take keys: )"
        << LibrariesWithExport("SendKey") << R"(
Libraries that take none: )"
        << LibrariesWithExport("SendKey", false) << R"(
Libraries with UpdateAudioVariation: )"
        << LibrariesWithExport("UpdateAudioVariation") << R"(
Libraries with UpdateParams: )"
        << LibrariesWithExport("UpdateParams") << R"(

Output lines:
  OnModuleVersion ModuleName="VELKA1" ModuleVersionText="1.2"
  OnModuleStatusInfo Voltage=12 IlluminationLevel=0
  OnAudioRadioInfo (unchanged)
  OnKeyEvent type=1 flag=0
  OnPictureInfo PictureKind=50 TickCount=81234 Pixels[9876 of 10000 changed]

Families and their libraries:
  )" << DescribeFamilies()
        << R"(

Examples:
  velka-sim --profile KAZNOK72013 --link /tmp/velka-com4 &
  VELKA_COM4=/tmp/velka-com4 velka-bridge-host build/bin/KAZNOK72013.so
      the module's announcement, then every record the head unit sends
  echo "0x15 1 0" | VELKA_COM4=/tmp/velka-com4 velka-bridge-host build/bin/KAZNOK72013.so
      sends key 0x15 (pressed) and stops at the end of the input
  velka-sim --profile KAZNOHGGRD2013 --set vehicle=57 --link /tmp/velka-com5 &
  VELKA_COM5=/tmp/velka-com5 velka-bridge-host --port 5 --config vehicle=57 build/bin/KAZNOHGGRD2013.so
      the 5G Grandeur library, with a vehicle inside its 58-row table
  velka-bridge-host --family "K7 2013" /tmp/copy-of-the-library.so
      a library under another name

Errors (one line on standard error, nothing left running): exit 2 for bad usage,
a DeviceConfig the tables refuse, a library of no known family, or one whose
exports are another family's; exit 1 when the library is missing or no
library, an export is missing, or the object does not start (the port is
missing or busy; the line names the device). Exit 0 after a clean stop.
)";
}

}
