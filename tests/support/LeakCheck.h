// Whether LeakSanitizer watches this test. Under it a bridge library stays
// mapped: the platform's deliberately immortal singletons (trace sink, handle
// table) would turn into leaks once their library is unmapped.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VELKA_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKA_TEST_LSAN 1
#endif
#endif
