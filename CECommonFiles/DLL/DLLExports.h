// The export code of a bridge library, generic over its main object, the
// name prefix of its exports and the family's codes. A library's extern "C"
// functions are one line each over these; nothing thrown gets past them.
//
//   struct Traits : dll::K7Codes {
//       using Object = CK7Main<Profile>;
//       static constexpr const char* kPrefix = VELKA_BRIDGE_EXPORT_PREFIX_TEXT;
//   };
//   int KAZNOK7_Init(...) { return DLLExports<Traits>::Init(manager, ...); }
#pragma once

// The export prefix the library's CMake line gives, as text.
#define VELKA_BRIDGE_TEXT_OF(name) #name
#define VELKA_BRIDGE_TEXT(name) VELKA_BRIDGE_TEXT_OF(name)
#define VELKA_BRIDGE_EXPORT_PREFIX_TEXT VELKA_BRIDGE_TEXT(VELKA_BRIDGE_EXPORT_PREFIX)

#include "CECommonFiles/DLL/DLLObjectManager.h"
#include "platform/Trace.h"

namespace dll {
inline constexpr int kOk = 0;
inline constexpr int kNoObjectMade = 2;
inline constexpr int kNoSuchId = 3;

// The codes of a family's refusals, both in every family's traits:
//   kInitFailed       Init refused or failed, and a Remove refused: 4 in
//                     every family
//   kRegisterRefused  RegisterCallbacks refused by the object: 1 in the K5
//                     and SM families (their registration export answers
//                     TRUE with 0 and FALSE with 1), 4 in the K7 family
// A traits type with a single kRefused uses it for both.
struct K7Codes {
    static constexpr int kInitFailed = 4;
    static constexpr int kRegisterRefused = 4;
};
struct K5Codes {
    static constexpr int kInitFailed = 4;
    static constexpr int kRegisterRefused = 1;
};
using SMCodes = K5Codes;

template <class Traits, bool Registration>
constexpr int RefusalCode()
{
    if constexpr (Registration && requires { Traits::kRegisterRefused; })
        return Traits::kRegisterRefused;
    else if constexpr (!Registration && requires { Traits::kInitFailed; })
        return Traits::kInitFailed;
    else
        return Traits::kRefused;
}
}

template <class Traits>
struct DLLExports {
    using Object = typename Traits::Object;
    using Manager = DLLObjectManager<Object>;
    static constexpr int kInitFailed = dll::RefusalCode<Traits, false>();
    static constexpr int kRegisterRefused = dll::RefusalCode<Traits, true>();

    static int Create(Manager& manager, int* id)
    {
        try {
            if (!id)
                return dll::kNoObjectMade;
            const int made = manager.Create();
            *id = made == dll::kNoId ? 0 : made;
            return made == dll::kNoId ? dll::kNoObjectMade : dll::kOk;
        } catch (...) {
            return Failed("Create", dll::kNoObjectMade);
        }
    }

    static int Init(Manager& manager, int id, int port, int baud, const DeviceConfig* config)
    {
        try {
            auto object = manager.FindObject(id);
            if (!object)
                return dll::kNoSuchId;
            if (object->IsOwnThread()) {
                Trace("%s_Init : refused on the object's own thread.\r\n", Traits::kPrefix);
                return kInitFailed;
            }
            return object->Init(port, baud, config) ? dll::kOk : kInitFailed;
        } catch (...) {
            return Failed("Init", kInitFailed);
        }
    }

    static int Remove(Manager& manager, int id)
    {
        try {
            {
                auto object = manager.FindObject(id);
                if (!object)
                    return dll::kNoSuchId;
                if (object->IsOwnThread()) {
                    Trace("%s_Remove : refused inside the object's own callback.\r\n", Traits::kPrefix);
                    return kInitFailed;
                }
            }
            auto object = manager.BeginRemove(id);
            if (!object)
                return dll::kNoSuchId;
            object->Deinit();
            object.reset();
            manager.DestroyObject(id);
            return dll::kOk;
        } catch (...) {
            return Failed("Remove", kInitFailed);
        }
    }

    template <class Table>
    static int RegisterCallbacks(Manager& manager, int id, const Table* table, void* context)
    {
        try {
            auto object = manager.FindObject(id);
            if (!object)
                return dll::kNoSuchId;
            return object->RegisterCallbacks(table, context) ? dll::kOk : kRegisterRefused;
        } catch (...) {
            return Failed("RegisterCallbacks", kRegisterRefused);
        }
    }

    // Runs `action` on the object of the id; `missing` when there is none.
    template <class Result, class Action>
    static Result With(Manager& manager, int id, Result missing, Action&& action) noexcept
    {
        try {
            auto object = manager.FindObject(id);
            if (!object)
                return missing;
            return action(*object);
        } catch (...) {
            return Failed("export", missing);
        }
    }

    // A getter: the record while an object has the id, else null. An object
    // whose Remove is running still answers.
    template <class Record>
    static const Record* Get(Manager& manager, int id, const Record* record) noexcept
    {
        try {
            return manager.FindObject(id, dll::Lookup::Any) ? record : nullptr;
        } catch (...) {
            return nullptr;
        }
    }

private:
    template <class Result>
    static Result Failed(const char* what, Result result) noexcept
    {
        Trace("%s_%s : failed with an exception.\r\n", Traits::kPrefix, what);
        return result;
    }
};
