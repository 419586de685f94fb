#pragma once

namespace vesk_ui {

/// One visitor made of lambdas, one per alternative of a variant.
template<typename... Alternatives> struct Overloaded : Alternatives... {
    using Alternatives::operator()...;
};
template<typename... Alternatives> Overloaded(Alternatives...) -> Overloaded<Alternatives...>;

} // namespace vesk_ui
