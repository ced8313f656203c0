#pragma once

// Whether this build runs under AddressSanitizer (or ThreadSanitizer): a test that sizes
// its data for the machine's speed takes less of it then.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kConSanitizador = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kConSanitizador = true;
#else
inline constexpr bool kConSanitizador = false;
#endif
#else
inline constexpr bool kConSanitizador = false;
#endif
