#pragma once
// One visitor of a std::variant made of a lambda per alternative: std::visit(Overloaded{…}, value).

namespace rirazovar {

template <typename... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};

// Spelled out for compilers that do not deduce an aggregate's template arguments by themselves.
template <typename... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace rirazovar
