#pragma once
// Unicode properties for \p{...} and \P{...} in "v" flag regular expressions.

#include <unicode/uniset.h>

#include <optional>
#include <string>

namespace tallowick::url::pattern {

// https://tc39.es/ecma262/#sec-static-semantics-unicodematchproperty and
// #sec-static-semantics-unicodematchpropertyvalue: resolves \p{name=value} (or a lone
// \p{name} when `value` is nullopt) into `set`, with the names and values ECMAScript
// allows, matched exactly; false for any other. `of_strings` tells a property of strings
// (whose set holds strings, and which cannot be negated).
[[nodiscard]] bool resolve_unicode_property(const std::string& name,
                                            const std::optional<std::string>& value,
                                            icu::UnicodeSet& set, bool& of_strings);

}  // namespace tallowick::url::pattern
