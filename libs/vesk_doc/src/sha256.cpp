#include "vesk_doc/sha256.hpp"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vesk_doc {

namespace {

struct FreeContext {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

[[noreturn]] void crypto_unavailable()
{
    // Without SHA-256 no change can be identified; nothing sensible can go on.
    std::fputs("vesk_doc: SHA-256 unavailable from libcrypto\n", stderr);
    std::abort();
}

EVP_MD const* sha256_method()
{
    // Fetched once: an implicit fetch on every digest costs more than hashing a change.
    static EVP_MD const* const method = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    if (!method)
        crypto_unavailable();
    return method;
}

EVP_MD_CTX* thread_context()
{
    thread_local std::unique_ptr<EVP_MD_CTX, FreeContext> const context(EVP_MD_CTX_new());
    if (!context)
        crypto_unavailable();
    return context.get();
}

} // namespace

Sha256Digest sha256(std::span<std::uint8_t const> bytes) { return sha256({ bytes }); }

Sha256Digest sha256(std::initializer_list<std::span<std::uint8_t const>> parts)
{
    EVP_MD_CTX* context = thread_context();
    Sha256Digest digest {};
    unsigned int length = 0;
    bool ok = EVP_DigestInit_ex2(context, sha256_method(), nullptr) == 1;
    for (auto part : parts)
        ok = ok && EVP_DigestUpdate(context, part.data(), part.size()) == 1;
    ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
    if (!ok || length != digest.size())
        crypto_unavailable();
    return digest;
}

} // namespace vesk_doc
