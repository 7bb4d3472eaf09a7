#pragma once
// Texts between the core (UTF-8 std::string) and Foundation (NSString).

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

namespace tallowick::shell::cocoa {

// The UTF-8 bytes of `text`; "" for nil.
[[nodiscard]] inline std::string std_string(NSString* text) {
    if (text == nil) return {};
    const char* utf8 = [text UTF8String];
    return utf8 != nullptr ? std::string(utf8) : std::string();
}

// `text` as an NSString; text that is not valid UTF-8 becomes the empty string.
[[nodiscard]] inline NSString* ns_string(std::string_view text) {
    NSString* made = [[NSString alloc] initWithBytes:text.data()
                                              length:text.size()
                                            encoding:NSUTF8StringEncoding];
    return made != nil ? made : @"";
}

}  // namespace tallowick::shell::cocoa
