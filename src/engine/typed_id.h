#pragma once
// A handle from one service's counter. Each service has its own tag, so a timer's handle cannot be handed to
// the tweens or the input by mistake: that fails to compile instead of ending something else.
#include <compare>
#include <cstdint>

namespace engine {

template <class Tag>
class TypedId {
public:
    constexpr TypedId() = default;
    constexpr explicit TypedId(std::uint64_t value) : value_(value) {}

    // The empty handle (the default) names nothing; cancelling it does nothing.
    constexpr explicit operator bool() const { return value_ != 0; }
    constexpr std::uint64_t value() const { return value_; }
    constexpr auto operator<=>(const TypedId&) const = default;

private:
    std::uint64_t value_ = 0;
};

// Hands out the ids of one service, starting at 1.
template <class Id>
class IdCounter {
public:
    Id next() { return Id(next_++); }

private:
    std::uint64_t next_ = 1;
};

}  // namespace engine
