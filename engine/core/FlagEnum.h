#pragma once

#include <type_traits>

namespace engine {

// Opts an enumeration of bit flags into the operators below:
//   template <> struct IsFlagEnum<CollisionFlags> : std::true_type {};
template <class E>
struct IsFlagEnum : std::false_type {};

template <class E>
concept FlagEnum = std::is_enum_v<E> && IsFlagEnum<E>::value;

template <FlagEnum E>
constexpr E operator|(E a, E b) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(a) | static_cast<U>(b));
}
template <FlagEnum E>
constexpr E operator&(E a, E b) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(static_cast<U>(a) & static_cast<U>(b));
}
template <FlagEnum E>
constexpr E operator~(E a) {
    using U = std::underlying_type_t<E>;
    return static_cast<E>(~static_cast<U>(a));
}
template <FlagEnum E>
constexpr E& operator|=(E& a, E b) {
    return a = a | b;
}
template <FlagEnum E>
constexpr E& operator&=(E& a, E b) {
    return a = a & b;
}
// True when every bit of `flag` is set in `flags`.
template <FlagEnum E>
constexpr bool HasFlag(E flags, E flag) {
    return (flags & flag) == flag;
}

}  // namespace engine
