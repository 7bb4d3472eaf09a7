/*
 * Declares the WebKit interfaces the shell compiles against, with no bodies, so whatever runs
 * comes from the framework at link time. A configuration gathers the data store, scripts, message
 * handlers and scheme handlers, and a web view is then made from it. From there WebKit calls back:
 * scheme handlers answer loads through a task, script messages get one reply each, and the two
 * delegates decide on navigations and panels, mostly by calling a block they are handed.
 */
#pragma once
// Declarations for the compile check only (see ../README.md); on macOS the system's WebKit
// framework is used. Each entry follows the signature on the Apple developer documentation
// page named above it.

#import <AppKit/AppKit.h>

// Forward declarations let the classes and protocols below name these types in pointers before
// their interfaces appear; the web view comes last because it refers to nearly everything else.
@class WKWebView;
@class WKFrameInfo;
@class WKUserContentController;

// Page "WKWebsiteDataStore".
@interface WKWebsiteDataStore : NSObject
+ (WKWebsiteDataStore*)defaultDataStore;
@end

// Page "WKContentWorld".
@interface WKContentWorld : NSObject
@property(class, readonly) WKContentWorld* pageWorld;
+ (WKContentWorld*)worldWithName:(NSString*)name;
// Scripts in different worlds share the page's DOM but not their JavaScript globals. Asking for
// the same name again gives the same world, so a script and a message handler meet by using equal
// names.
@end

// Page "WKUserScriptInjectionTime".
typedef enum : NSInteger {
    // The document element exists at this point but the rest of the page is not parsed, so a
    // script sees no body yet; it does run ahead of the page's own scripts.
    WKUserScriptInjectionTimeAtDocumentStart = 0,
    WKUserScriptInjectionTimeAtDocumentEnd = 1,
} WKUserScriptInjectionTime;

// Page "WKUserScript".
@interface WKUserScript : NSObject
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly;
- (instancetype)initWithSource:(NSString*)source
                 injectionTime:(WKUserScriptInjectionTime)injectionTime
              forMainFrameOnly:(BOOL)forMainFrameOnly
                inContentWorld:(WKContentWorld*)contentWorld API_AVAILABLE_MACOS(11.0);
// The shorter initializer puts the script in the page's own world, where page code can see and
// replace its globals.
@end

// Page "WKSecurityOrigin".
@interface WKSecurityOrigin : NSObject
@property(readonly, copy) NSString* protocol;
@property(readonly, copy) NSString* host;
// Zero stands for the scheme's default port, so an origin such as https on 443 compares by 0 here
// and not by 443.
@property(readonly) NSInteger port;
@end

// Page "WKFrameInfo".
@interface WKFrameInfo : NSObject
@property(readonly, getter=isMainFrame) BOOL mainFrame;
@property(readonly) WKSecurityOrigin* securityOrigin;
@property(readonly, copy) NSURLRequest* request;
@end

// Page "WKScriptMessage".
@interface WKScriptMessage : NSObject
@property(readonly, copy) id body;
// Weak, so it reads nil once the view is gone; a handler that replies later must allow for that.
@property(readonly, weak) WKWebView* webView;
@property(readonly, copy) WKFrameInfo* frameInfo;
@property(readonly, copy) NSString* name;
@end

// Page "WKScriptMessageHandlerWithReply".
@protocol WKScriptMessageHandlerWithReply <NSObject>
- (void)userContentController:(WKUserContentController*)userContentController
      didReceiveScriptMessage:(WKScriptMessage*)message
                 replyHandler:(void (^)(id reply, NSString* errorMessage))replyHandler;
// The script's postMessage call returns a promise. A non-nil errorMessage rejects it and otherwise
// reply resolves it, so the block must be called on each path, once, or the page waits on an
// unsettled promise.
@end

// Page "WKUserContentController".
@interface WKUserContentController : NSObject
- (void)addUserScript:(WKUserScript*)userScript;
- (void)addScriptMessageHandlerWithReply:
            (id<WKScriptMessageHandlerWithReply>)scriptMessageHandlerWithReply
                            contentWorld:(WKContentWorld*)contentWorld
                                    name:(NSString*)name API_AVAILABLE_MACOS(11.0);
// The controller retains its handler, so a handler that also owns the web view forms a cycle. A
// name can be registered once per content world; a second registration raises an exception.
@end

// Page "WKURLSchemeTask".
@protocol WKURLSchemeTask <NSObject>
@property(readonly, copy) NSURLRequest* request;
- (void)didReceiveResponse:(NSURLResponse*)response;
- (void)didReceiveData:(NSData*)data;
- (void)didFinish;
- (void)didFailWithError:(NSError*)error;
// Order matters: the response first, then data in any number of pieces, then finish; a failure
// ends the task in place of finish. Calls out of order, or after the end, raise an exception.
@end

// Page "WKURLSchemeHandler".
@protocol WKURLSchemeHandler <NSObject>
- (void)webView:(WKWebView*)webView startURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
- (void)webView:(WKWebView*)webView stopURLSchemeTask:(id<WKURLSchemeTask>)urlSchemeTask;
// After the stop call the task must not be messaged again, so work still running for it has to be
// dropped, for example by keeping a set of live tasks and checking it before each answer.
@end

// Page "WKPreferences".
@interface WKPreferences : NSObject
@property BOOL tabFocusesLinks;
@end

// Page "WKWebpagePreferences".
@interface WKWebpagePreferences : NSObject
@property BOOL allowsContentJavaScript API_AVAILABLE_MACOS(11.0);
@end

// Page "WKAudiovisualMediaTypes".
typedef NSUInteger WKAudiovisualMediaTypes;
// The enumerators are separate from the typedef, which is a plain integer, so a combination needs
// no cast in C++: audio | video is 1 | 2 = 3.
enum : NSUInteger {
    WKAudiovisualMediaTypeNone = 0,
    WKAudiovisualMediaTypeAudio = 1 << 0,
    WKAudiovisualMediaTypeVideo = 1 << 1,
    // Every bit is set, so this also covers media kinds beyond the two named, unlike 3.
    WKAudiovisualMediaTypeAll = ~0UL,
};

// Page "WKWebViewConfiguration".
@interface WKWebViewConfiguration : NSObject
- (void)setURLSchemeHandler:(id<WKURLSchemeHandler>)urlSchemeHandler
               forURLScheme:(NSString*)urlScheme;
// The web view copies its configuration when it is made, so these properties and the scheme
// handlers must be set before that; replacing them afterwards does not reach the view.
@property(strong) WKWebsiteDataStore* websiteDataStore;
@property(strong) WKUserContentController* userContentController;
@property(copy) WKWebpagePreferences* defaultWebpagePreferences;
@property(strong) WKPreferences* preferences;
@property WKAudiovisualMediaTypes mediaTypesRequiringUserActionForPlayback;
@end

// Page "WKNavigation".
@interface WKNavigation : NSObject
@end

// Page "WKNavigationAction".
@interface WKNavigationAction : NSObject
@property(readonly, copy) NSURLRequest* request;
@property(readonly) BOOL shouldPerformDownload API_AVAILABLE_MACOS(11.3);
@end

// Page "WKNavigationResponse".
@interface WKNavigationResponse : NSObject
@property(readonly, getter=isForMainFrame) BOOL forMainFrame;
@property(readonly) BOOL canShowMIMEType;
@end

// Page "WKNavigationActionPolicy".
typedef enum : NSInteger {
    // Cancel is zero in both policy enums, so a zero-initialised policy refuses the navigation.
    WKNavigationActionPolicyCancel = 0,
    WKNavigationActionPolicyAllow = 1,
} WKNavigationActionPolicy;

// Page "WKNavigationResponsePolicy".
typedef enum : NSInteger {
    WKNavigationResponsePolicyCancel = 0,
    WKNavigationResponsePolicyAllow = 1,
} WKNavigationResponsePolicy;

// Page "WKNavigationDelegate".
@protocol WKNavigationDelegate <NSObject>
@optional
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationAction:(WKNavigationAction*)navigationAction
                    decisionHandler:(void (^)(WKNavigationActionPolicy))decisionHandler;
- (void)webView:(WKWebView*)webView
    decidePolicyForNavigationResponse:(WKNavigationResponse*)navigationResponse
                      decisionHandler:(void (^)(WKNavigationResponsePolicy))decisionHandler;
- (void)webView:(WKWebView*)webView didCommitNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView didFinishNavigation:(WKNavigation*)navigation;
- (void)webView:(WKWebView*)webView
    didFailProvisionalNavigation:(WKNavigation*)navigation
                       withError:(NSError*)error;
- (void)webView:(WKWebView*)webView
    didFailNavigation:(WKNavigation*)navigation
            withError:(NSError*)error;
- (void)webViewWebContentProcessDidTerminate:(WKWebView*)webView;
// Being optional, a method with a misspelt selector compiles and is simply not called. The policy
// methods must call decisionHandler exactly once, though it may happen later.
@end

// Page "WKWindowFeatures".
@interface WKWindowFeatures : NSObject
@end

// Page "WKOpenPanelParameters".
@interface WKOpenPanelParameters : NSObject
@property(readonly) BOOL allowsMultipleSelection;
@end

// Page "WKMediaCaptureType".
typedef enum : NSInteger {
    WKMediaCaptureTypeCamera = 0,
    WKMediaCaptureTypeMicrophone = 1,
    WKMediaCaptureTypeCameraAndMicrophone = 2,
} WKMediaCaptureType;

// Page "WKPermissionDecision".
typedef enum : NSInteger {
    // Zero leaves the question to the user, while grant and deny settle it without asking.
    WKPermissionDecisionPrompt = 0,
    WKPermissionDecisionGrant = 1,
    WKPermissionDecisionDeny = 2,
} WKPermissionDecision;

// Page "WKUIDelegate".
@protocol WKUIDelegate <NSObject>
@optional
- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)navigationAction
                    windowFeatures:(WKWindowFeatures*)windowFeatures;
- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL result))completionHandler;
- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString* result))completionHandler;
- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>* URLs))completionHandler;
- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision decision))decisionHandler
    API_AVAILABLE_MACOS(12.0);
// Returning nil from the create method opens no window; a returned view must be made with the
// configuration passed in. Each panel's completion block has to be called even on cancel, with nil
// for text or files.
@end

// Page "WKWebView".
@interface WKWebView : NSView
- (instancetype)initWithFrame:(CGRect)frame configuration:(WKWebViewConfiguration*)configuration;
- (WKNavigation*)loadRequest:(NSURLRequest*)request;
- (WKNavigation*)loadHTMLString:(NSString*)string baseURL:(NSURL*)baseURL;
- (void)evaluateJavaScript:(NSString*)javaScriptString
         completionHandler:(void (^)(id result, NSError* error))completionHandler;
// Both delegates are weak references, so another owner must keep them alive or the callbacks
// silently stop.
@property(weak) id<WKNavigationDelegate> navigationDelegate;
@property(weak) id<WKUIDelegate> UIDelegate;
@property(readonly, copy) NSURL* URL;
@property BOOL allowsBackForwardNavigationGestures;
@property BOOL allowsMagnification;
@property(getter=isInspectable) BOOL inspectable API_AVAILABLE_MACOS(13.3);
@end
