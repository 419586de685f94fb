#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "vesk_doc/ids.hpp"

namespace vesk_doc {

enum class ObjKind : std::uint8_t { Map = 0, List = 1, Text = 2 };

/// A plain value stored under a map key or in a list.
using Scalar = std::variant<std::string, std::int64_t, std::uint64_t, bool>;

/// A nested object found under a map key or in a list.
struct ObjectRef {
    ObjId id;
    ObjKind kind = ObjKind::Map;

    bool operator==(ObjectRef const&) const = default;
};

/// What a read finds: a scalar or an object.
using Value = std::variant<Scalar, ObjectRef>;

/// The scalar alternative of a value, or null for an object.
inline Scalar const* as_scalar(Value const& value)
{
    return std::get_if<Scalar>(&value);
}

/// The object a value names when it is an object of the given kind, or null.
inline ObjectRef const* as_object(Value const& value, ObjKind kind)
{
    auto const* object = std::get_if<ObjectRef>(&value);
    return object && object->kind == kind ? object : nullptr;
}

} // namespace vesk_doc
