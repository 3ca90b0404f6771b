/// The XML names that a meta parameter's definition and its value in a mode have in common.
#pragma once

namespace zelvo::meta_xml {

inline constexpr const char* kParameterTag = "Parameter";
inline constexpr const char* kIdAttribute = "id";
inline constexpr const char* kNameAttribute = "name";

} // namespace zelvo::meta_xml
