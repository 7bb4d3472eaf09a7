/*
 * Describes a part of AppKit's Objective-C interface to the compiler, so that code using it can be
 * type-checked; no class has an implementation here, and extern constants have no value. Windows,
 * views and the application inherit event handling from NSResponder, and report to delegates and
 * targets through weak references, so whoever sets one must keep the object alive. Option sets are
 * integer typedefs beside unnamed enums, which lets flags be joined with | and passed without a
 * cast.
 */
#pragma once
// Declarations for the compile check only (see ../README.md); on macOS the system's AppKit
// framework is used. Each entry follows the signature on the Apple developer documentation
// page named above it.

#import <Foundation/Foundation.h>

// Records the macOS version that introduced a declaration, so that clang can warn when a build for
// an older system uses it without an @available check.
#define API_AVAILABLE_MACOS(version) __attribute__((availability(macos, introduced = version)))

// Lets the interfaces below name each other's pointers in any order; sending a message to one of
// these classes needs its full interface.
@class NSMenu;
@class NSWindow;
@class NSView;
@class NSScreen;
@class NSEvent;
@class NSImage;
@class NSAppearance;

// Page "NSResponder".
@interface NSResponder : NSObject
- (void)otherMouseDown:(NSEvent*)event;
- (void)otherMouseUp:(NSEvent*)event;
@end

// Page "NSEvent.ModifierFlags" (NSEventModifierFlags).
typedef NSUInteger NSEventModifierFlags;
// One bit for each key, so a shortcut is a union: Shift with Command is (1 << 17) | (1 << 20) =
// 1179648. Test an event's flags with &, as other bits, such as Caps Lock, may be set too.
enum : NSUInteger {
    NSEventModifierFlagShift = 1UL << 17,
    NSEventModifierFlagControl = 1UL << 18,
    NSEventModifierFlagOption = 1UL << 19,
    NSEventModifierFlagCommand = 1UL << 20,
};

// Page "NSEvent.EventTypeMask" (NSEventMask).
typedef unsigned long long NSEventMask;
// The shift is the event type's number. The literals are unsigned long long to match NSEventMask.
enum : unsigned long long {
    NSEventMaskLeftMouseUp = 1ULL << 2,
    NSEventMaskRightMouseUp = 1ULL << 4,
    NSEventMaskOtherMouseUp = 1ULL << 26,
};

// Page "NSEvent".
@interface NSEvent : NSObject
@property(class, readonly) NSPoint mouseLocation;
// A bit set of the buttons held down at this moment (bit 0 left, bit 1 right), whichever event is
// being handled. By contrast, buttonNumber is an index: 2 for the middle button.
@property(class, readonly) NSUInteger pressedMouseButtons;
@property(readonly) NSInteger buttonNumber;
@property(readonly) NSInteger clickCount;
// In the window's coordinates, unlike mouseLocation, which is on the screen. A view converts it
// with convertPoint:fromView: and a nil view.
@property(readonly) NSPoint locationInWindow;
@property(readonly) NSEventModifierFlags modifierFlags;
@end

// Page "NSView.AutoresizingMask" (NSAutoresizingMaskOptions).
typedef NSUInteger NSAutoresizingMaskOptions;
// Both together (2 | 16 = 18) make a view grow and shrink with its superview in both directions.
enum : NSUInteger {
    NSViewWidthSizable = 2,
    NSViewHeightSizable = 16,
};

// Page "NSView".
@interface NSView : NSResponder
- (instancetype)initWithFrame:(NSRect)frameRect;
- (void)addSubview:(NSView*)view;
- (NSRect)convertRect:(NSRect)rect toView:(NSView*)view;
- (NSPoint)convertPoint:(NSPoint)point fromView:(NSView*)view;
@property NSAutoresizingMaskOptions autoresizingMask;
// Measured in the superview's coordinates, while bounds is in the view's own, so convert before
// comparing positions from different views.
@property NSRect frame;
@property NSRect bounds;
// Nil until the view is placed in a window; messages to nil then quietly give zero.
@property(readonly) NSWindow* window;
// YES means y grows downwards from the top edge, so code that computes a y position in the view
// has to take it into account.
@property(readonly, getter=isFlipped) BOOL flipped;
@property(copy) NSString* toolTip;
@end

// Page "NSControl".
@interface NSControl : NSView
- (NSInteger)sendActionOn:(NSEventMask)mask;
// Weak, so an object made only to receive the action needs an owner elsewhere. With a nil target
// the action travels along the responder chain.
@property(weak) id target;
@property SEL action;
@end

// Page "NSButton".
@interface NSButton : NSControl
@property(copy) NSString* title;
@property(strong) NSImage* image;
@end

// Page "NSStatusBarButton".
@interface NSStatusBarButton : NSButton
@end

// Page "NSControl.StateValue" (NSControlStateValue).
typedef NSInteger NSControlStateValue;
// Being static, each source file that includes this gets its own constant, and no duplicate symbol
// arises at link time.
static const NSControlStateValue NSControlStateValueOff = 0;
static const NSControlStateValue NSControlStateValueOn = 1;

// Page "NSMenuItem".
@interface NSMenuItem : NSObject
+ (NSMenuItem*)separatorItem;
- (instancetype)initWithTitle:(NSString*)string
                       action:(SEL)selector
                keyEquivalent:(NSString*)charCode;
// A new item starts with Command here, so a shortcut without Command needs the mask set
// explicitly.
@property NSEventModifierFlags keyEquivalentModifierMask;
// A value set by hand lasts only while the menu's autoenablesItems is NO; otherwise the menu works
// it out again.
@property(getter=isEnabled) BOOL enabled;
@property(getter=isHidden) BOOL hidden;
@property(weak) id target;
@property SEL action;
@property(strong) NSMenu* submenu;
// Strong, unlike target, so an object stored here lives as long as the item does.
@property(strong) id representedObject;
@property NSControlStateValue state;
@property(strong) NSImage* image;
@property NSInteger tag;
@end

@protocol NSMenuDelegate;

// Page "NSMenu".
@interface NSMenu : NSObject
- (instancetype)initWithTitle:(NSString*)title;
@property(weak) id<NSMenuDelegate> delegate;
- (void)addItem:(NSMenuItem*)newItem;
- (BOOL)popUpMenuPositioningItem:(NSMenuItem*)item
                      atLocation:(NSPoint)location
                          inView:(NSView*)view;
// YES on a new menu: items whose action finds no object to respond to it are then disabled. Set it
// to NO before relying on each item's own enabled value.
@property BOOL autoenablesItems;
@end

// Page "NSMenuDelegate".
@protocol NSMenuDelegate <NSObject>
@optional
- (void)menuWillOpen:(NSMenu*)menu;
@end

// Page "NSApplication.ActivationPolicy" (NSApplicationActivationPolicy).
typedef enum : NSInteger {
    // Regular applications have a Dock icon and a menu bar. Accessory ones have neither but may
    // still show windows, and prohibited ones may not.
    NSApplicationActivationPolicyRegular = 0,
    NSApplicationActivationPolicyAccessory = 1,
    NSApplicationActivationPolicyProhibited = 2,
} NSApplicationActivationPolicy;

// Page "NSApplication.TerminateReply" (NSApplicationTerminateReply).
typedef enum : NSUInteger {
    // NSTerminateLater leaves the quit pending until the application is sent
    // replyToApplicationShouldTerminate:, so a path that never replies leaves it waiting.
    NSTerminateCancel = 0,
    NSTerminateNow = 1,
    NSTerminateLater = 2,
} NSApplicationTerminateReply;

// Page "NSApplication.AboutPanelOptionKey" (NSAboutPanelOptionKey) and its constants.
typedef NSString* NSAboutPanelOptionKey;
extern NSAboutPanelOptionKey const NSAboutPanelOptionCredits;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationName;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationIcon;
// The build number, shown in brackets after the application version: "34" here with "1.2" as
// NSAboutPanelOptionApplicationVersion reads "Version 1.2 (34)".
extern NSAboutPanelOptionKey const NSAboutPanelOptionVersion;
extern NSAboutPanelOptionKey const NSAboutPanelOptionApplicationVersion;

@class NSApplication;

// Page "NSApplicationDelegate".
@protocol NSApplicationDelegate <NSObject>
@optional
- (void)applicationDidFinishLaunching:(NSNotification*)notification;
- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag;
- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender;
- (NSApplicationTerminateReply)applicationShouldTerminate:(NSApplication*)sender;
- (void)application:(NSApplication*)application openURLs:(NSArray<NSURL*>*)urls;
@end

// Page "NSApplication".
@interface NSApplication : NSResponder
+ (NSApplication*)sharedApplication;
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
- (void)activateIgnoringOtherApps:(BOOL)ignoreOtherApps;
- (void)activate API_AVAILABLE_MACOS(14.0);
- (void)run;
- (void)terminate:(id)sender;
- (BOOL)sendAction:(SEL)action to:(id)target from:(id)sender;
- (void)orderFrontStandardAboutPanel:(id)sender;
- (void)orderFrontStandardAboutPanelWithOptions:(NSDictionary<NSAboutPanelOptionKey, id>*)options;
@property(weak) id<NSApplicationDelegate> delegate;
@property(strong) NSMenu* mainMenu;
// AppKit adds the open windows to this menu itself. It is meant to be one of the submenus already
// in mainMenu, otherwise the user has no way to see it.
@property(strong) NSMenu* windowsMenu;
@property(strong) NSMenu* helpMenu;
// Filled by AppKit with the services that suit the current selection, so it is handed over empty.
@property(strong) NSMenu* servicesMenu;
// The last event taken from the queue, which may be unrelated to code running from a timer or a
// callback.
@property(readonly, strong) NSEvent* currentEvent;
@property(readonly, strong) NSAppearance* effectiveAppearance;
@end

// Page "NSRunningApplication".
@interface NSRunningApplication : NSObject
@property(class, readonly) NSRunningApplication* currentApplication;
@property(readonly, copy) NSString* localizedName;
@end

// Page "NSWindow.StyleMask" (NSWindowStyleMask).
typedef NSUInteger NSWindowStyleMask;
// Combined with |: a titled window that can be closed, minimised and resized is 1 + 2 + 4 + 8 =
// 15.
enum : NSUInteger {
    NSWindowStyleMaskTitled = 1 << 0,
    NSWindowStyleMaskClosable = 1 << 1,
    NSWindowStyleMaskMiniaturizable = 1 << 2,
    NSWindowStyleMaskResizable = 1 << 3,
    // AppKit sets this bit while the window is full screen, so change styleMask from its current
    // value rather than from a fresh one.
    NSWindowStyleMaskFullScreen = 1 << 14,
    NSWindowStyleMaskFullSizeContentView = 1 << 15,
};

// Page "NSWindow.BackingStoreType" (NSBackingStoreType).
typedef enum : NSUInteger {
    NSBackingStoreBuffered = 2,
} NSBackingStoreType;

// Page "NSWindow.TitleVisibility" (NSWindowTitleVisibility).
typedef enum : NSInteger {
    NSWindowTitleVisible = 0,
    NSWindowTitleHidden = 1,
} NSWindowTitleVisibility;

// Page "NSTitlebarSeparatorStyle".
typedef enum : NSInteger {
    NSTitlebarSeparatorStyleAutomatic = 0,
    NSTitlebarSeparatorStyleNone = 1,
    NSTitlebarSeparatorStyleLine = 2,
    NSTitlebarSeparatorStyleShadow = 3,
} NSTitlebarSeparatorStyle;

// Page "NSWindow.Level" (NSWindowLevel) and "normal" (NSNormalWindowLevel).
typedef NSInteger NSWindowLevel;
// Level decides stacking before order within a level, so a window above 0 stays over normal
// windows even when one of them becomes key.
static const NSWindowLevel NSNormalWindowLevel = 0;

// Page "NSWindowDelegate".
@protocol NSWindowDelegate <NSObject>
@optional
- (BOOL)windowShouldClose:(NSWindow*)sender;
- (void)windowWillClose:(NSNotification*)notification;
- (void)windowDidBecomeKey:(NSNotification*)notification;
- (void)windowDidResignKey:(NSNotification*)notification;
- (void)windowDidResize:(NSNotification*)notification;
- (void)windowDidMove:(NSNotification*)notification;
- (void)windowDidChangeBackingProperties:(NSNotification*)notification;
@end

// Page "NSWindow".
@interface NSWindow : NSResponder
- (instancetype)initWithContentRect:(NSRect)contentRect
                          styleMask:(NSWindowStyleMask)style
                            backing:(NSBackingStoreType)backingStoreType
                              defer:(BOOL)flag;
- (void)center;
- (BOOL)makeFirstResponder:(NSResponder*)responder;
- (void)makeKeyAndOrderFront:(id)sender;
- (void)zoom:(id)sender;
- (NSRect)contentRectForFrameRect:(NSRect)frameRect;
- (NSRect)convertRectToScreen:(NSRect)rect;
// A class property: it applies to the whole process, not to one window.
@property(class) BOOL allowsAutomaticWindowTabbing;
// YES by default for a window created in code. Closing then releases it once more than ARC
// expects, leaving strong references dangling, so ARC code that holds its windows sets this to NO.
@property(getter=isReleasedWhenClosed) BOOL releasedWhenClosed;
@property(copy) NSString* title;
@property BOOL titlebarAppearsTransparent;
@property NSWindowTitleVisibility titleVisibility;
@property NSTitlebarSeparatorStyle titlebarSeparatorStyle API_AVAILABLE_MACOS(11.0);
@property(strong) NSView* contentView;
@property(weak) id<NSWindowDelegate> delegate;
// Pixels per point, 2 on a Retina display. It can change when the window moves to another screen,
// which windowDidChangeBackingProperties: reports, so do not cache it past that.
@property(readonly) CGFloat backingScaleFactor;
// In screen points and including the title bar; contentRectForFrameRect: gives the part left for
// content.
@property(readonly) NSRect frame;
@property NSWindowStyleMask styleMask;
// Nil while the window is off screen.
@property(readonly, strong) NSScreen* screen;
@property NSWindowLevel level;
@property(readonly, getter=isKeyWindow) BOOL keyWindow;
@property(readonly, getter=isZoomed) BOOL zoomed;
@property(readonly, getter=isMiniaturized) BOOL miniaturized;
@property(readonly, getter=isVisible) BOOL visible;
@property(readonly) NSPoint mouseLocationOutsideOfEventStream;
@end

// Page "NSScreen".
@interface NSScreen : NSObject
@property(class, readonly, copy) NSArray<NSScreen*>* screens;
// The screen of the window with keyboard focus, not necessarily the first in screens, whose
// bottom-left corner is the origin of screen coordinates.
@property(class, readonly, strong) NSScreen* mainScreen;
@property(readonly) NSRect frame;
// The frame less the space taken by the menu bar and the Dock, so it can change while the
// application runs.
@property(readonly) NSRect visibleFrame;
@property(readonly) CGFloat backingScaleFactor;
@property(readonly, copy) NSString* localizedName;
@end

// Page "NSImageRep".
@interface NSImageRep : NSObject
- (BOOL)drawInRect:(NSRect)rect;
@end

// Page "NSColorSpaceName" and "NSDeviceRGBColorSpace".
typedef NSString* NSColorSpaceName;
extern NSColorSpaceName const NSDeviceRGBColorSpace;

// Page "NSBitmapImageRep.Format" (NSBitmapFormat).
typedef NSUInteger NSBitmapFormat;
// With neither bit set, alpha comes last and colours are premultiplied. Straight-alpha pixels need
// the second bit, or their translucent parts are shown too bright; a graphics context for drawing
// needs premultiplied ones.
enum : NSUInteger {
    NSBitmapFormatAlphaFirst = 1 << 0,
    NSBitmapFormatAlphaNonpremultiplied = 1 << 1,
};

// Page "NSBitmapImageRep".
@interface NSBitmapImageRep : NSImageRep
+ (instancetype)imageRepWithData:(NSData*)data;
- (instancetype)initWithBitmapDataPlanes:(unsigned char**)planes
                              pixelsWide:(NSInteger)width
                              pixelsHigh:(NSInteger)height
                           bitsPerSample:(NSInteger)bps
                         samplesPerPixel:(NSInteger)spp
                                hasAlpha:(BOOL)alpha
                                isPlanar:(BOOL)isPlanar
                          colorSpaceName:(NSColorSpaceName)colorSpaceName
                            bitmapFormat:(NSBitmapFormat)bitmapFormat
                             bytesPerRow:(NSInteger)rBytes
                            bitsPerPixel:(NSInteger)pBits;
// Points into memory the representation manages, so keep the representation referenced for as long
// as the pointer is used.
@property(readonly) unsigned char* bitmapData;
// Counts real pixels, whatever size in points the image is shown at.
@property NSInteger pixelsWide;
@property NSInteger pixelsHigh;
@end

// Page "NSGraphicsContext".
@interface NSGraphicsContext : NSObject
+ (NSGraphicsContext*)graphicsContextWithBitmapImageRep:(NSBitmapImageRep*)bitmapRep;
+ (void)saveGraphicsState;
+ (void)restoreGraphicsState;
// Kept per thread. Set it between saveGraphicsState and restoreGraphicsState, so that the previous
// context comes back afterwards.
@property(class, strong) NSGraphicsContext* currentContext;
@end

// Page "NSImage".
@interface NSImage : NSObject
- (instancetype)initWithSize:(NSSize)size;
- (void)addRepresentation:(NSImageRep*)imageRep;
@end

// Page "NSAppearance.Name" (NSAppearanceName), "aqua", "darkAqua".
typedef NSString* NSAppearanceName;
// Meant for bestMatchFromAppearancesWithNames:, which maps variants such as high contrast to the
// nearest name offered; testing for an equal name would miss them.
extern NSAppearanceName const NSAppearanceNameAqua;
extern NSAppearanceName const NSAppearanceNameDarkAqua;

// Page "NSAppearance".
@interface NSAppearance : NSObject
- (NSAppearanceName)bestMatchFromAppearancesWithNames:(NSArray<NSAppearanceName>*)appearances;
@end

// Page "NSApplication.ModalResponse" (NSModalResponse), "OK", and NSAlert's
// "secondButtonReturn".
typedef NSInteger NSModalResponse;
// Panels answer with this, while alert buttons count up from 1000 in the order they were added,
// which makes the second one 1001.
static const NSModalResponse NSModalResponseOK = 1;
static const NSModalResponse NSAlertSecondButtonReturn = 1001;

// Page "NSAlert".
@interface NSAlert : NSObject
- (NSButton*)addButtonWithTitle:(NSString*)title;
- (void)beginSheetModalForWindow:(NSWindow*)sheetWindow
               completionHandler:(void (^)(NSModalResponse returnCode))handler;
@property(copy) NSString* messageText;
@property(copy) NSString* informativeText;
@end

// Page "NSSavePanel".
@interface NSSavePanel : NSWindow
- (void)beginSheetModalForWindow:(NSWindow*)window
               completionHandler:(void (^)(NSModalResponse result))handler;
@end

// Page "NSOpenPanel".
@interface NSOpenPanel : NSSavePanel
+ (NSOpenPanel*)openPanel;
@property BOOL canChooseFiles;
@property BOOL canChooseDirectories;
@property BOOL allowsMultipleSelection;
// Holds the user's choice once the completion handler has received NSModalResponseOK.
@property(readonly) NSArray<NSURL*>* URLs;
@end

// Page "NSStatusItem".
@interface NSStatusItem : NSObject
@property(readonly, strong) NSStatusBarButton* button;
// While a menu is set, a click opens it and the button's own action is not sent. An item that must
// react to clicks itself leaves this nil.
@property(strong) NSMenu* menu;
@property(getter=isVisible) BOOL visible;
@end

// Page "NSStatusBar" and "NSVariableStatusItemLength" (-1).
static const CGFloat NSVariableStatusItemLength = -1;
// The bar does not keep items alive for the caller: hold the result of statusItemWithLength:
// strongly, or the icon disappears.
@interface NSStatusBar : NSObject
@property(class, readonly, strong) NSStatusBar* systemStatusBar;
- (NSStatusItem*)statusItemWithLength:(CGFloat)length;
- (void)removeStatusItem:(NSStatusItem*)item;
@end

// Page "NSPasteboard.ReadingOptionKey" and "urlReadingFileURLsOnly".
typedef NSString* NSPasteboardReadingOptionKey;
// Given as YES, it makes reading NSURL objects skip web addresses, so a dropped link yields
// nothing.
extern NSPasteboardReadingOptionKey const NSPasteboardURLReadingFileURLsOnlyKey;

// Page "NSPasteboard".
@interface NSPasteboard : NSObject
- (NSArray*)readObjectsForClasses:(NSArray<Class>*)classArray
                          options:(NSDictionary<NSPasteboardReadingOptionKey, id>*)options;
@end

// Page "NSDragOperation".
typedef NSUInteger NSDragOperation;
// The answer to draggingEntered: and draggingUpdated:. With None the drop is refused and
// performDragOperation: is not called.
enum : NSUInteger {
    NSDragOperationNone = 0,
    NSDragOperationCopy = 1,
};

// Page "NSDraggingInfo".
@protocol NSDraggingInfo <NSObject>
@property(readonly) NSPasteboard* draggingPasteboard;
// In the destination window's coordinates, so a view converts it before testing it against its
// bounds.
@property(readonly) NSPoint draggingLocation;
@end

// Page "NSDraggingDestination".
@protocol NSDraggingDestination <NSObject>
@optional
- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)sender;
- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)sender;
- (void)draggingExited:(id<NSDraggingInfo>)sender;
- (BOOL)performDragOperation:(id<NSDraggingInfo>)sender;
@end
