#include "bridge_channels.h"

#include <memory>
#include <optional>
#include <string_view>

#include "fatal.h"
#include "message_sender.h"
#include "page_host.h"
#include "page_scripts.h"
#include "request_origin.h"
#include "text.h"
#include "url.h"
#include "web_view.h"

using tallowick::ProductConfig;
using tallowick::shell::cocoa::PortState;
namespace bridge = tallowick::shell::bridge;

namespace {

std::string document_origin(const PortState& native, std::string_view label) {
    const auto found = native.document_origins.find(label);
    return found != native.document_origins.end() ? found->second : std::string();
}

// The whole text, NUL characters included (UTF8String would stop at the first).
std::string utf8_bytes(NSString* text) {
    NSData* data = [text dataUsingEncoding:NSUTF8StringEncoding];
    if (data == nil) return {};
    return std::string(static_cast<const char*>([data bytes]), [data length]);
}

NSDictionary<NSString*, NSString*>* header_fields(const std::string& content_type,
                                                  const bridge::Headers& headers) {
    NSMutableDictionary<NSString*, NSString*>* fields = [NSMutableDictionary dictionary];
    if (!content_type.empty())
        fields[@"Content-Type"] = tallowick::shell::cocoa::ns_string(content_type);
    // A field given twice is one field with both values, as HTTP joins them.
    for (const auto& [name, value] : headers) {
        NSString* key = tallowick::shell::cocoa::ns_string(name);
        NSString* joined = tallowick::shell::cocoa::ns_string(value);
        if (NSString* before = fields[key])
            joined = [NSString stringWithFormat:@"%@, %@", before, joined];
        fields[key] = joined;
    }
    return fields;
}

}  // namespace

// Answers both of the shell's schemes. A task WebKit has stopped (its page went) must not
// be answered, so each is answered only while it is still in `_running`.
@interface TallowickSchemeHandler : NSObject <WKURLSchemeHandler>
- (instancetype)initWithState:(PortState*)native config:(const ProductConfig*)config;
@end

@implementation TallowickSchemeHandler {
    PortState* _native;
    const ProductConfig* _config;
    NSMutableSet* _running;
}

- (instancetype)initWithState:(PortState*)native config:(const ProductConfig*)config {
    self = [super init];
    if (self != nil) {
        _native = native;
        _config = config;
        _running = [NSMutableSet set];
    }
    return self;
}

- (void)task:(id<WKURLSchemeTask>)task
         finish:(int)status
    contentType:(const std::string&)contentType
           body:(NSData*)body
        headers:(const bridge::Headers&)headers {
    if (![_running containsObject:task]) return;
    [_running removeObject:task];
    NSHTTPURLResponse* response =
        [[NSHTTPURLResponse alloc] initWithURL:[[task request] URL]
                                    statusCode:status
                                   HTTPVersion:@"HTTP/1.1"
                                  headerFields:header_fields(contentType, headers)];
    [task didReceiveResponse:response];
    [task didReceiveData:body];
    [task didFinish];
}

// Ends a request without an answer the page could read.
- (void)failTask:(id<WKURLSchemeTask>)task {
    if (![_running containsObject:task]) return;
    [_running removeObject:task];
    [task didFailWithError:[NSError errorWithDomain:NSURLErrorDomain
                                               code:NSURLErrorResourceUnavailable
                                           userInfo:nil]];
}

- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)task {
    tallowick::shell::guard_system_callback("startURLSchemeTask", [&] {
        [_running addObject:task];
        NSURLRequest* request = [task request];
        const std::string uri = tallowick::shell::cocoa::std_string([[request URL] absoluteString]);
        bridge::PageEnvironment& environment =
            tallowick::shell::cocoa::page_environment(*_native, *_config);
        if (std::string_view(tallowick::shell::cocoa::std_string([[request URL] scheme])) !=
            tallowick::kCallScheme) {
            const bridge::ContentResponse content = environment.builtin_content(uri);
            [self task:task
                     finish:content.status
                contentType:content.content_type
                       body:[NSData dataWithBytes:content.body.data() length:content.body.size()]
                    headers:content.headers];
            return;
        }
        auto* web_view = static_cast<TallowickWebView*>(webView);
        if (![webView isKindOfClass:[TallowickWebView class]]) {
            [self failTask:task];
            return;
        }
        // Blocks capture C++ objects as constant copies unless marked __block.
        __block bridge::Headers headers;
        [[request allHTTPHeaderFields]
            enumerateKeysAndObjectsUsingBlock:^(NSString* name, NSString* value, BOOL*) {
              headers.emplace_back(tallowick::shell::cocoa::std_string(name),
                                   tallowick::shell::cocoa::std_string(value));
            }];
        NSData* body = [request HTTPBody];
        const bool too_large = body != nil && [body length] > bridge::kMaximumMessageSize;
        const std::string_view body_text =
            body != nil && !too_large
                ? std::string_view(static_cast<const char*>([body bytes]), [body length])
                : std::string_view();
        const std::string method = tallowick::shell::cocoa::std_string([request HTTPMethod]);
        const bridge::SchemeRequest call{method, uri, std::move(headers), body_text, too_large};
        const bridge::Caller caller{web_view->_windowLabel, web_view->_label};
        TallowickSchemeHandler* handler = self;
        environment.handle_scheme_request(
            call, caller, document_origin(*_native, web_view->_label),
            [handler, task](int status, const bridge::SchemeReply& reply) {
                [handler task:task
                         finish:status
                    contentType:reply.content_type
                           body:[NSData dataWithBytes:reply.body.data() length:reply.body.size()]
                        headers:reply.headers];
            },
            [handler, task] { [handler failTask:task]; });
    });
}

- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)task {
    (void)webView;
    [_running removeObject:task];
}

@end

namespace {

// Holds WebKit's reply to one message until the shell answers it. Let go unanswered (a
// message dropped unread), it replies with undefined, which the shell's own world takes as
// no answer at all: the page's call stays pending.
struct HeldReply {
    explicit HeldReply(void (^reply)(id, NSString*)) : reply(reply) {}
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;
    ~HeldReply() {
        if (!answered) reply(nil, nil);
    }
    void answer(id value) {
        if (answered) return;
        answered = true;
        reply(value, nil);
    }

    void (^reply)(id, NSString*);
    bool answered = false;
};

}  // namespace

// The message channel of the shell's own world. WebKit delivers only messages posted from
// that world; the sender is checked here as well: a sub-frame's message is dropped unread,
// and the main frame's origin is the one the page environment checks.
@interface TallowickMessageHandler : NSObject <WKScriptMessageHandlerWithReply>
- (instancetype)initWithState:(PortState*)native config:(const ProductConfig*)config;
@end

@implementation TallowickMessageHandler {
    PortState* _native;
    const ProductConfig* _config;
}

- (instancetype)initWithState:(PortState*)native config:(const ProductConfig*)config {
    self = [super init];
    if (self != nil) {
        _native = native;
        _config = config;
    }
    return self;
}

- (void)userContentController:(WKUserContentController*)controller
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler {
    (void)controller;
    auto held = std::make_shared<HeldReply>(replyHandler);
    tallowick::shell::guard_system_callback("didReceiveScriptMessage", [&] {
        WKWebView* view = [message webView];
        if (![view isKindOfClass:[TallowickWebView class]]) return;
        auto* web_view = static_cast<TallowickWebView*>(view);
        WKFrameInfo* frame = [message frameInfo];
        WKSecurityOrigin* origin = [frame securityOrigin];
        const std::string protocol = tallowick::shell::cocoa::std_string([origin protocol]);
        const std::string host = tallowick::shell::cocoa::std_string([origin host]);
        const std::optional<std::string> sender = tallowick::shell::cocoa::message_sender_origin(
            {.main_frame = [frame isMainFrame] == YES,
             .protocol = protocol,
             .host = host,
             .port = static_cast<std::int64_t>([origin port])});
        if (!sender) return;

        // A call whose payload is raw bytes comes as [text, the bytes in base64].
        id body = [message body];
        NSString* text = nil;
        std::optional<bridge::Bytes> attached;
        if ([body isKindOfClass:[NSArray class]]) {
            NSArray* parts = body;
            if ([parts count] >= 1 && [parts[0] isKindOfClass:[NSString class]]) text = parts[0];
            if ([parts count] >= 2 && [parts[1] isKindOfClass:[NSString class]]) {
                attached = bridge::bytes_from_base64(utf8_bytes(parts[1]));
            }
        } else if ([body isKindOfClass:[NSString class]]) {
            text = body;
        }
        const std::string message_text = utf8_bytes(text);
        PortState& native = *_native;
        const std::string label = web_view->_label;
        tallowick::shell::cocoa::page_environment(native, *_config)
            .handle_channel_message(
                message_text, {web_view->_windowLabel, label}, *sender,
                [&native, label](std::string script) {
                    if (native.page_host)
                        native.page_host->evaluate_script(label, std::move(script));
                },
                [held](bridge::ChannelReply answer) {
                    if (!answer.bytes) {
                        held->answer(tallowick::shell::cocoa::ns_string(answer.text));
                        return;
                    }
                    held->answer(@[
                        @(std::stod(answer.text)),
                        tallowick::shell::cocoa::ns_string(bridge::base64_of(*answer.bytes))
                    ]);
                },
                std::move(attached));
    });
}

@end

namespace tallowick::shell::cocoa {

void register_shell_schemes(PortState& native, const ProductConfig& config,
                            WKWebViewConfiguration* configuration) {
    if (native.scheme_handler == nil) {
        native.scheme_handler = [[TallowickSchemeHandler alloc] initWithState:&native
                                                                       config:&config];
    }
    for (const std::string& scheme : ShellSchemes{}.registered) {
        if (scheme != kCallScheme && scheme != kBuiltInContentScheme) {
            fatal("the shell has no handler for its scheme \"" + scheme + "\"");
        }
        [configuration setURLSchemeHandler:native.scheme_handler forURLScheme:ns_string(scheme)];
    }
}

void connect_page_environment(PortState& native, const ProductConfig& config, WKWebView* web_view,
                              WKUserContentController* content, std::string label,
                              std::string window_label) {
    (void)window_label;
    bridge::PageEnvironment& environment = page_environment(native, config);
    WKContentWorld* shell_world =
        [WKContentWorld worldWithName:ns_string(bridge::kShellScriptWorld)];
    [content addUserScript:[[WKUserScript alloc]
                                 initWithSource:ns_string(environment.shell_world_script())
                                  injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                               forMainFrameOnly:YES
                                 inContentWorld:shell_world]];
    for (const std::string& source : environment.scripts()) {
        [content addUserScript:[[WKUserScript alloc]
                                     initWithSource:ns_string(source)
                                      injectionTime:WKUserScriptInjectionTimeAtDocumentStart
                                   forMainFrameOnly:YES
                                     inContentWorld:[WKContentWorld pageWorld]]];
    }
    // For the shell's own world only: page scripts cannot post to it.
    [content
        addScriptMessageHandlerWithReply:[[TallowickMessageHandler alloc] initWithState:&native
                                                                                 config:&config]
                            contentWorld:shell_world
                                    name:@"shell"];
    native.web_views.insert_or_assign(std::move(label), web_view);
}

void document_committed(PortState& native, const ProductConfig& config, const std::string& label,
                        NSURL* address) {
    const auto parsed = url::parse(std_string([address absoluteString]));
    native.document_origins.insert_or_assign(label, parsed ? parsed->origin() : "null");
    page_environment(native, config).document_committed(label);
}

}  // namespace tallowick::shell::cocoa
