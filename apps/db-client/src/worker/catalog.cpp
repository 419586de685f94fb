#include "catalog.hpp"

#include <initializer_list>

namespace db_client {

std::string_view column_kind_mark(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Integer:
        return "#";
    case ColumnKind::Real:
        return "~";
    case ColumnKind::Text:
        return "T";
    case ColumnKind::Blob:
        return "B";
    case ColumnKind::Boolean:
        return "?";
    case ColumnKind::Temporal:
        return "@";
    case ColumnKind::Numeric:
        return "$";
    case ColumnKind::Other:
        return "•";
    }
    return "•";
}

ColumnKind column_kind_for_type(std::string_view data_type)
{
    std::string upper(data_type);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    auto contains_any = [&](std::initializer_list<std::string_view> needles) {
        for (auto needle : needles)
            if (upper.find(needle) != std::string::npos)
                return true;
        return false;
    };
    if (contains_any({ "INT" }))
        return ColumnKind::Integer;
    if (contains_any({ "BOOL" }))
        return ColumnKind::Boolean;
    if (contains_any({ "CHAR", "CLOB", "TEXT" }))
        return ColumnKind::Text;
    if (upper.empty() || contains_any({ "BLOB" }))
        return ColumnKind::Blob;
    if (contains_any({ "REAL", "FLOA", "DOUB" }))
        return ColumnKind::Real;
    if (contains_any({ "DATE", "TIME" }))
        return ColumnKind::Temporal;
    if (contains_any({ "NUMERIC", "DECIMAL", "MONEY" }))
        return ColumnKind::Numeric;
    return ColumnKind::Other;
}

} // namespace db_client
