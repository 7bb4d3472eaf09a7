// Files dragged over the web view: the page hears drag-entered, drag-over, drag-dropped
// and drag-left as window events with the files' paths and the pointer's position (the
// core's drag_events.h). WebKit still handles the drop itself, so file inputs and the
// page's own drop handlers work as they would without the shell.
#import <AppKit/AppKit.h>

#include <string>
#include <vector>

#include "drag_events.h"
#include "fatal.h"
#include "text.h"
#include "web_view.h"

namespace engine = tallowick::shell::engine;

// WKWebView is a dragging destination of its own; its methods are called on through super.
@interface WKWebView (TallowickDraggingDestination) <NSDraggingDestination>
@end

@implementation TallowickWebView (DropTarget)

- (std::vector<std::string>)draggedPaths:(id<NSDraggingInfo>)info {
    std::vector<std::string> paths;
    NSArray* urls = [[info draggingPasteboard]
        readObjectsForClasses:@[ [NSURL class] ]
                      options:@{NSPasteboardURLReadingFileURLsOnlyKey : @YES}];
    for (NSURL* url in urls) {
        if ([url isFileURL]) paths.push_back(tallowick::shell::cocoa::std_string([url path]));
    }
    return paths;
}

// The pointer in the view, from its top-left corner, in points.
- (NSPoint)dragPosition:(id<NSDraggingInfo>)info {
    const NSPoint in_view = [self convertPoint:[info draggingLocation] fromView:nil];
    return NSMakePoint(in_view.x,
                       [self isFlipped] ? in_view.y : [self bounds].size.height - in_view.y);
}

- (void)raiseDrag:(std::string_view)event payload:(const nlohmann::json&)payload {
    if (_native->page_environment)
        _native->page_environment->window_event(_windowLabel, event, payload);
}

- (int)dragScale {
    return static_cast<int>([[self window] backingScaleFactor]);
}

- (NSDragOperation)draggingEntered:(id<NSDraggingInfo>)info {
    const NSDragOperation operation = [super draggingEntered:info];
    tallowick::shell::guard_system_callback("draggingEntered", [&] {
        const NSPoint at = [self dragPosition:info];
        [self
            raiseDrag:engine::kDragEntered
              payload:engine::drag_payload([self draggedPaths:info], at.x, at.y, [self dragScale])];
    });
    return operation;
}

- (NSDragOperation)draggingUpdated:(id<NSDraggingInfo>)info {
    const NSDragOperation operation = [super draggingUpdated:info];
    tallowick::shell::guard_system_callback("draggingUpdated", [&] {
        const NSPoint at = [self dragPosition:info];
        [self raiseDrag:engine::kDragOver
                payload:engine::drag_over_payload(at.x, at.y, [self dragScale])];
    });
    return operation;
}

- (void)draggingExited:(id<NSDraggingInfo>)info {
    [super draggingExited:info];
    tallowick::shell::guard_system_callback("draggingExited",
                                            [&] { [self raiseDrag:engine::kDragLeft payload:{}]; });
}

- (BOOL)performDragOperation:(id<NSDraggingInfo>)info {
    const BOOL performed = [super performDragOperation:info];
    tallowick::shell::guard_system_callback("performDragOperation", [&] {
        const NSPoint at = [self dragPosition:info];
        [self
            raiseDrag:engine::kDragDropped
              payload:engine::drag_payload([self draggedPaths:info], at.x, at.y, [self dragScale])];
    });
    return performed;
}

@end
