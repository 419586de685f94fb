/*
 * Makes random actor ids from the kernel's random source, and hashes actor ids and change hashes
 * for unordered containers.
 */
#include "vesk_doc/ids.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vesk_doc {

namespace {

std::size_t fnv1a(std::uint8_t const* bytes, std::size_t length)
{
    // The 64-bit FNV-1a offset basis and prime; each byte is XORed in, then multiplied.
    std::size_t hash = 1469598103934665603ULL;
    for (std::size_t index = 0; index < length; ++index)
        hash = (hash ^ bytes[index]) * 1099511628211ULL;
    return hash;
}

} // namespace

ActorId ActorId::random()
{
    ActorId actor;
    std::size_t filled = 0;
    while (filled < actor.bytes.size()) {
        // getrandom may fill fewer bytes than asked, so the loop continues from where it stopped;
        // EINTR retries.
        ssize_t got = getrandom(actor.bytes.data() + filled, actor.bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A guessed actor could collide with another replica's and corrupt every document.
            std::fprintf(stderr, "vesk_doc: getrandom failed: %s\n", std::strerror(errno));
            // Aborts rather than return an id that is not random.
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
    return actor;
}

std::size_t ActorIdHash::operator()(ActorId const& actor) const noexcept
{
    return fnv1a(actor.bytes.data(), actor.bytes.size());
}

std::size_t ChangeHashHash::operator()(ChangeHash const& hash) const noexcept
{
    // Already uniformly distributed: the first bytes serve as they are.
    std::size_t value = 0;
    // Takes the first size_t bytes of the hash as they are.
    std::memcpy(&value, hash.bytes.data(), sizeof value);
    return value;
}

} // namespace vesk_doc
