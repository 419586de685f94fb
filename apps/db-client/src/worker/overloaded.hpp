#pragma once

namespace db_client {

/// One callable from several lambdas, for `std::visit` over a closed set of alternatives.
template<typename... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};

} // namespace db_client
