#include "desktop_theme.h"

#import <AppKit/AppKit.h>

namespace tallowick::shell::cocoa {

void desktop_theme(std::function<void(bridge::Theme)> done) {
    NSAppearance* appearance = [[NSApplication sharedApplication] effectiveAppearance];
    NSAppearanceName match = [appearance
        bestMatchFromAppearancesWithNames:@[ NSAppearanceNameAqua, NSAppearanceNameDarkAqua ]];
    done([match isEqualToString:NSAppearanceNameDarkAqua] ? bridge::Theme::dark
                                                          : bridge::Theme::light);
}

}  // namespace tallowick::shell::cocoa
