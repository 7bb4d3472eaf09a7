#include "navigation.h"

#include <string>

#include "bridge_channels.h"
#include "engine_policy.h"
#include "fatal.h"
#include "load_failure_kind.h"
#include "load_recovery.h"
#include "navigation_decision.h"
#include "page_stop_recovery.h"
#include "text.h"

using tallowick::ProductConfig;
using tallowick::shell::NavigationHook;
using tallowick::shell::cocoa::PortState;
namespace engine = tallowick::shell::engine;
namespace cocoa = tallowick::shell::cocoa;

@interface TallowickNavigationDelegate : NSObject <WKNavigationDelegate>
- (instancetype)initWithState:(PortState*)native
                       config:(const ProductConfig*)config
                         hook:(NavigationHook)hook;
@end

@implementation TallowickNavigationDelegate {
    PortState* _native;
    const ProductConfig* _config;
    NavigationHook _hook;
    engine::LoadRecovery _loads;
    engine::PageStopRecovery _stops;
    std::string _failedAddress;
}

- (instancetype)initWithState:(PortState*)native
                       config:(const ProductConfig*)config
                         hook:(NavigationHook)hook {
    self = [super init];
    if (self != nil) {
        _native = native;
        _config = config;
        _hook = std::move(hook);
    }
    return self;
}

// Actions of every frame and those aimed at a new window alike. An action WebKit would
// perform as a download is decided as one, by its address.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)action
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler {
    (void)webView;
    WKNavigationActionPolicy policy = WKNavigationActionPolicyCancel;
    tallowick::shell::guard_system_callback("decidePolicyForNavigationAction", [&] {
        const std::string target = cocoa::std_string([[[action request] URL] absoluteString]);
        bool download = false;
        if (@available(macOS 11.3, *)) download = [action shouldPerformDownload] == YES;
        const tallowick::shell::NavigationAction submitted{
            target,
            download ? tallowick::shell::PerformAs::download : tallowick::shell::PerformAs::load};
        if (tallowick::shell::decide_navigation_action(_hook, submitted) ==
            tallowick::shell::NavigationDecision::follow) {
            policy = WKNavigationActionPolicyAllow;
        }
    });
    decisionHandler(policy);
}

// The core decides; WebKit's default would offer attachments as downloads.
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)response
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler {
    (void)webView;
    const engine::Response facts{.main_frame_document = [response isForMainFrame] == YES,
                                 .engine_can_show = [response canShowMIMEType] == YES};
    decisionHandler(engine::decide_response(facts) == engine::ResponseDecision::ignore
                        ? WKNavigationResponsePolicyCancel
                        : WKNavigationResponsePolicyAllow);
}

- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation {
    (void)navigation;
    tallowick::shell::guard_system_callback("didCommitNavigation", [&] {
        auto* view = static_cast<TallowickWebView*>(webView);
        _loads.document_committed();
        _stops.document_committed();
        cocoa::document_committed(*_native, *_config, view->_label, [webView URL]);
    });
}

- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation {
    (void)navigation;
    tallowick::shell::guard_system_callback("didFinishNavigation", [&] {
        if (_stops.load_finished()) [self loadTradingSite:webView];
    });
}

- (void)loadTradingSite:(WKWebView*)webView {
    NSURL* address = [NSURL URLWithString:cocoa::ns_string(_config->front_end_address.href())];
    if (address != nil) [webView loadRequest:[NSURLRequest requestWithURL:address]];
}

// The engine's own error page never replaces a document: the core says when the local
// one is shown.
- (void)webView:(WKWebView*)webView failedLoad:(NSError*)error {
    const engine::LoadFailure failure =
        cocoa::load_failure_kind(cocoa::std_string([error domain]), [error code]);
    if (_loads.main_frame_load_failed(failure) != engine::LoadFailureResponse::show_error_page) {
        return;
    }
    NSString* failing = [error userInfo][NSURLErrorFailingURLStringErrorKey];
    _failedAddress = cocoa::std_string(failing);
    const std::string page = engine::load_error_page_html(
        _failedAddress, cocoa::std_string([error localizedDescription]));
    _loads.error_page_requested();
    // No base address: an opaque document the bridge does not answer.
    [webView loadHTMLString:cocoa::ns_string(page) baseURL:nil];
}

- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error {
    (void)navigation;
    tallowick::shell::guard_system_callback("didFailProvisionalNavigation",
                                            [&] { [self webView:webView failedLoad:error]; });
}

- (void)webView:(WKWebView*)webView
    didFailNavigation:(WKNavigation*)navigation
            withError:(NSError*)error {
    (void)navigation;
    tallowick::shell::guard_system_callback("didFailNavigation",
                                            [&] { [self webView:webView failedLoad:error]; });
}

// WebKit does not say why the process ended; it is taken as a crash.
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView {
    tallowick::shell::guard_system_callback("webViewWebContentProcessDidTerminate", [&] {
        const engine::PageStopResponse response = _stops.process_ended(
            engine::ProcessEnd::crashed, engine::PageStopRecovery::Clock::now());
        if (response == engine::PageStopResponse::nothing) return;
        const std::string page = engine::page_stopped_html(
            std::string(_config->front_end_address.href()), engine::ProcessEnd::crashed, response);
        _loads.error_page_requested();
        [webView loadHTMLString:cocoa::ns_string(page) baseURL:nil];
    });
}

@end

namespace tallowick::shell::cocoa {

void connect_navigation_hook(PortState& native, const ProductConfig& config,
                             TallowickWebView* web_view, NavigationHook hook) {
    TallowickNavigationDelegate* delegate =
        [[TallowickNavigationDelegate alloc] initWithState:&native
                                                    config:&config
                                                      hook:std::move(hook)];
    web_view->_navigationDelegateHeld = delegate;
    [web_view setNavigationDelegate:delegate];
}

}  // namespace tallowick::shell::cocoa
