#include "engine_requests.h"

#import <AppKit/AppKit.h>

#include "engine_policy.h"
#include "fatal.h"
#include "media_prompt.h"
#include "text.h"

namespace engine = tallowick::shell::engine;
namespace cocoa = tallowick::shell::cocoa;

@interface TallowickUIDelegate : NSObject <WKUIDelegate>
@end

@implementation TallowickUIDelegate

// --- Script dialogs: none is shown ---

- (void)webView:(WKWebView*)webView
    runJavaScriptAlertPanelWithMessage:(NSString*)message
                      initiatedByFrame:(WKFrameInfo*)frame
                     completionHandler:(void (^)(void))completionHandler {
    (void)webView;
    (void)message;
    (void)frame;
    completionHandler();
}

- (void)webView:(WKWebView*)webView
    runJavaScriptConfirmPanelWithMessage:(NSString*)message
                        initiatedByFrame:(WKFrameInfo*)frame
                       completionHandler:(void (^)(BOOL))completionHandler {
    (void)webView;
    (void)message;
    (void)frame;
    completionHandler(engine::answer_script_dialog(engine::ScriptDialog::confirm).confirmed ? YES
                                                                                            : NO);
}

- (void)webView:(WKWebView*)webView
    runJavaScriptTextInputPanelWithPrompt:(NSString*)prompt
                              defaultText:(NSString*)defaultText
                         initiatedByFrame:(WKFrameInfo*)frame
                        completionHandler:(void (^)(NSString*))completionHandler {
    (void)webView;
    (void)prompt;
    (void)defaultText;
    (void)frame;
    completionHandler(nil);
}

// --- New windows: none ---

- (WKWebView*)webView:(WKWebView*)webView
    createWebViewWithConfiguration:(WKWebViewConfiguration*)configuration
               forNavigationAction:(WKNavigationAction*)action
                    windowFeatures:(WKWindowFeatures*)features {
    (void)webView;
    (void)configuration;
    (void)action;
    (void)features;
    return nil;
}

// --- Camera and microphone: the user is asked each time; no answer is remembered ---

- (void)webView:(WKWebView*)webView
    requestMediaCapturePermissionForOrigin:(WKSecurityOrigin*)origin
                          initiatedByFrame:(WKFrameInfo*)frame
                                      type:(WKMediaCaptureType)type
                           decisionHandler:(void (^)(WKPermissionDecision))decisionHandler {
    (void)origin;
    (void)frame;
    __block bool answered = false;
    void (^answer)(WKPermissionDecision) = ^(WKPermissionDecision decision) {
      if (answered) return;
      answered = true;
      decisionHandler(decision);
    };
    tallowick::shell::guard_system_callback("requestMediaCapturePermission", [&] {
        const engine::MediaDevices devices{
            .camera =
                type == WKMediaCaptureTypeCamera || type == WKMediaCaptureTypeCameraAndMicrophone,
            .microphone = type == WKMediaCaptureTypeMicrophone ||
                          type == WKMediaCaptureTypeCameraAndMicrophone};
        const engine::MediaPrompt prompt =
            engine::media_prompt(cocoa::std_string([[webView URL] absoluteString]), devices);
        NSAlert* alert = [[NSAlert alloc] init];
        [alert setMessageText:cocoa::ns_string(prompt.question)];
        [alert setInformativeText:cocoa::ns_string(prompt.detail)];
        // The first button is the default one (Return): Deny.
        [alert addButtonWithTitle:@"Deny"];
        [alert addButtonWithTitle:@"Allow"];
        NSWindow* window = [webView window];
        if (window == nil) {
            answer(WKPermissionDecisionDeny);
            return;
        }
        [alert beginSheetModalForWindow:window
                      completionHandler:^(NSModalResponse response) {
                        answer(response == NSAlertSecondButtonReturn ? WKPermissionDecisionGrant
                                                                     : WKPermissionDecisionDeny);
                      }];
    });
}

// --- Files for <input type=file>: files only (several when the input allows), no filter ---

- (void)webView:(WKWebView*)webView
    runOpenPanelWithParameters:(WKOpenPanelParameters*)parameters
              initiatedByFrame:(WKFrameInfo*)frame
             completionHandler:(void (^)(NSArray<NSURL*>*))completionHandler {
    (void)frame;
    NSOpenPanel* panel = [NSOpenPanel openPanel];
    [panel setCanChooseFiles:YES];
    [panel setCanChooseDirectories:NO];
    [panel setAllowsMultipleSelection:[parameters allowsMultipleSelection]];
    NSWindow* window = [webView window];
    if (window == nil) {
        completionHandler(nil);
        return;
    }
    // OK hands the files to the page; Cancel leaves the input as it was.
    [panel beginSheetModalForWindow:window
                  completionHandler:^(NSModalResponse response) {
                    completionHandler(response == NSModalResponseOK ? [panel URLs] : nil);
                  }];
}

@end

namespace tallowick::shell::cocoa {

void connect_engine_requests(TallowickWebView* web_view) {
    TallowickUIDelegate* delegate = [[TallowickUIDelegate alloc] init];
    web_view->_uiDelegateHeld = delegate;
    [web_view setUIDelegate:delegate];
}

}  // namespace tallowick::shell::cocoa
