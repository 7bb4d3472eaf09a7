#include "web_view.h"

#include <string>

#include "bridge_channels.h"
#include "engine_requests.h"
#include "navigation.h"
#include "text.h"
#include "web_view_settings.h"
#include "website_data.h"

@implementation TallowickWebView
@end

namespace tallowick::shell::cocoa {
namespace {

// Main frame only, before the page's own first script, in the order given.
void add_initialization_scripts(WKUserContentController* content,
                                const std::vector<std::string>& scripts) {
    for (const std::string& source : scripts) {
        WKUserScript* script =
            [[WKUserScript alloc] initWithSource:ns_string(source)
                                   injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                forMainFrameOnly:YES];
        [content addUserScript:script];
    }
}

}  // namespace

WKWebView* create_web_view(PortState& native, const ProductConfig& config, WindowOptions& options,
                           NSRect frame) {
    WKWebViewConfiguration* configuration = [[WKWebViewConfiguration alloc] init];
    [configuration setWebsiteDataStore:application_data_store()];
    WKUserContentController* content = [[WKUserContentController alloc] init];
    [configuration setUserContentController:content];
    register_shell_schemes(native, config, configuration);
    apply_web_view_settings(configuration);

    TallowickWebView* web_view = [[TallowickWebView alloc] initWithFrame:frame
                                                           configuration:configuration];
    if (web_view == nil) return nil;
    web_view->_native = &native;
    web_view->_label = options.label;
    web_view->_windowLabel = options.label;
    // The shell's scripts first: the program's own run after them.
    connect_page_environment(native, config, web_view, content, options.label, options.label);
    add_initialization_scripts(content, options.initialization_scripts);
    connect_navigation_hook(native, config, web_view, std::move(options.navigation_hook));
    connect_engine_requests(web_view);
    apply_web_view_settings(web_view);

    NSURL* address = [NSURL URLWithString:ns_string(options.start_address.url.href())];
    if (address != nil) [web_view loadRequest:[NSURLRequest requestWithURL:address]];
    return web_view;
}

}  // namespace tallowick::shell::cocoa
