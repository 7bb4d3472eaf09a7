#include "about_dialog.h"

#import <AppKit/AppKit.h>

#include "ns_image.h"
#include "text.h"

namespace tallowick::shell::cocoa {

void show_about_panel(const std::optional<AboutInfo>& about) {
    NSApplication* application = [NSApplication sharedApplication];
    const auto options = about_panel_options(about);
    if (!options) {
        [application orderFrontStandardAboutPanel:nil];
        return;
    }
    NSMutableDictionary<NSAboutPanelOptionKey, id>* values = [NSMutableDictionary dictionary];
    for (const AboutPanelOption option : *options) {
        switch (option) {
            case AboutPanelOption::name:
                values[NSAboutPanelOptionApplicationName] = ns_string(*about->name);
                break;
            case AboutPanelOption::version:
                values[NSAboutPanelOptionApplicationVersion] = ns_string(*about->version);
                break;
            case AboutPanelOption::short_version:
                values[NSAboutPanelOptionVersion] = ns_string(*about->short_version);
                break;
            case AboutPanelOption::copyright:
                // The panel's rights line has a key of this name and no constant.
                values[@"Copyright"] = ns_string(*about->copyright);
                break;
            case AboutPanelOption::icon:
                if (NSImage* icon = ns_image_from_rgba(about->icon->width, about->icon->height,
                                                       about->icon->rgba)) {
                    values[NSAboutPanelOptionApplicationIcon] = icon;
                }
                break;
            case AboutPanelOption::credits:
                values[NSAboutPanelOptionCredits] =
                    [[NSAttributedString alloc] initWithString:ns_string(*about->credits)];
                break;
        }
    }
    [application orderFrontStandardAboutPanelWithOptions:values];
}

}  // namespace tallowick::shell::cocoa
