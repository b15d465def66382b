// The start tags of a workbook part's elements as written (xml_part.h
// hands them over): attribute values found in place, so that a tag can
// be written again with one value changed and every other byte kept; and
// texts made fit for XML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The value of an attribute in a start tag as written (`<row r="3"
// spans='1:2'>`): where it begins in the tag, between its quotes, and its
// length; `at` is npos when the tag has no attribute of that (qualified)
// name.
struct TagValue {
    std::size_t at = std::string_view::npos;
    std::size_t size = 0;
    bool found() const { return at != std::string_view::npos; }
};
TagValue tag_attribute(std::string_view tag, std::string_view name);
// Where the element's qualified name ends in its start tag ("<x:row" of
// "<x:row r=\"1\">"), and the prefix of that name with its colon ("x:" or
// "").
std::size_t tag_name_end(std::string_view tag);
std::string tag_prefix(std::string_view tag);
// True for the tag of an empty element (<a/>).
bool tag_is_empty(std::string_view tag);

// A text as XML character data or an attribute value: & < > and quotes
// written as references.
std::string xml_escaped(std::string_view text);

}  // namespace engine
