#pragma once

namespace db_client {

/// Deleter that hands a C handle back to the library function that frees it.
template<auto Fn>
struct Release {
    template<class T>
    void operator()(T* handle) const noexcept
    {
        Fn(handle);
    }
};

} // namespace db_client
