// A small result type (value or error) for the request steps; GCC 12 has no std::expected.
// Marked [[nodiscard]]: an ignored result is an ignored error.
// Each step of a request returns Expected<T, its own error kind>, and the caller decides how the
// error reaches the client.
#pragma once

#include <utility>
#include <variant>

namespace orvanta {

template <typename E>
struct Unexpected {
    E error;
};

template <typename E>
Unexpected<std::decay_t<E>> unexpected(E&& e) {
    return {std::forward<E>(e)};
}

template <typename T, typename E>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <typename G>
    Expected(Unexpected<G> e) : m_state(std::in_place_index<1>, E(std::move(e.error))) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    E& error() & { return std::get<1>(m_state); }
    const E& error() const& { return std::get<1>(m_state); }

  private:
    std::variant<T, E> m_state;
};

}  // namespace orvanta
