#pragma once
// Declarations for the compile check only (see ../README.md); on macOS the system's
// Foundation framework is used. Each entry follows the signature on the Apple developer
// documentation page named above it.

#include <stddef.h>
#include <stdint.h>

// Page "BOOL": a Boolean value (on Apple silicon, the C bool).
typedef bool BOOL;
#define YES __objc_yes
#define NO __objc_no
// Pages "NSInteger", "NSUInteger", "CGFloat".
typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double CGFloat;
#define nil nullptr

// Page "CGPoint", "CGSize", "CGRect"; Foundation names them NSPoint, NSSize, NSRect.
struct CGPoint {
    CGFloat x;
    CGFloat y;
};
struct CGSize {
    CGFloat width;
    CGFloat height;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
};
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
// Pages "NSMakePoint", "NSMakeSize", "NSMakeRect", "NSPointInRect".
NSPoint NSMakePoint(CGFloat x, CGFloat y);
NSSize NSMakeSize(CGFloat w, CGFloat h);
NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h);
BOOL NSPointInRect(NSPoint point, NSRect rect);

@class NSString;
@class NSDictionary;

// Page "NSObjectProtocol" (Objective-C: the NSObject protocol).
@protocol NSObject
- (BOOL)isEqual:(id)object;
- (BOOL)isKindOfClass:(Class)aClass;
@end

// Page "NSObject": the root class.
__attribute__((objc_root_class))
@interface NSObject<NSObject>
+ (instancetype)alloc;
+ (instancetype)new;
+ (Class)class;
- (instancetype)init;
@end

// Page "NSCopying".
@protocol NSCopying
@end

// Page "NSSelectorFromString(_:)".
SEL NSSelectorFromString(NSString* aSelectorName);

// Page "NSFastEnumeration" and "NSFastEnumerationState".
typedef struct {
    unsigned long state;
    id __unsafe_unretained* itemsPtr;
    unsigned long* mutationsPtr;
    unsigned long extra[5];
} NSFastEnumerationState;
@protocol NSFastEnumeration
- (NSUInteger)countByEnumeratingWithState:(NSFastEnumerationState*)state
                                  objects:(id __unsafe_unretained[])buffer
                                    count:(NSUInteger)len;
@end

// Page "String.Encoding" (NSStringEncoding): utf8 is 4, isoLatin1 is 5.
typedef NSUInteger NSStringEncoding;
static const NSStringEncoding NSUTF8StringEncoding = 4;
static const NSStringEncoding NSISOLatin1StringEncoding = 5;

@class NSData;

// Page "NSString".
@interface NSString : NSObject <NSCopying>
+ (instancetype)stringWithFormat:(NSString*)format, ...;
- (instancetype)initWithBytes:(const void*)bytes
                       length:(NSUInteger)len
                     encoding:(NSStringEncoding)encoding;
- (NSData*)dataUsingEncoding:(NSStringEncoding)encoding;
- (BOOL)isEqualToString:(NSString*)aString;
@property(readonly) NSUInteger length;
@property(readonly) const char* UTF8String;
@end

// Page "NSAttributedString".
@interface NSAttributedString : NSObject
- (instancetype)initWithString:(NSString*)str;
@end

// Page "NSData".
@interface NSData : NSObject
+ (instancetype)dataWithBytes:(const void*)bytes length:(NSUInteger)length;
@property(readonly) const void* bytes;
@property(readonly) NSUInteger length;
@end

// Page "NSNumber".
@interface NSNumber : NSObject <NSCopying>
+ (NSNumber*)numberWithDouble:(double)value;
+ (NSNumber*)numberWithBool:(BOOL)value;
+ (NSNumber*)numberWithInteger:(NSInteger)value;
@property(readonly) double doubleValue;
@end

// Page "NSArray".
@interface NSArray<__covariant ObjectType> : NSObject <NSFastEnumeration>
+ (instancetype)arrayWithObjects:(const ObjectType[])objects count:(NSUInteger)cnt;
- (ObjectType)objectAtIndexedSubscript:(NSUInteger)idx;
@property(readonly) NSUInteger count;
@end

// Page "NSDictionary".
@interface NSDictionary<__covariant KeyType, __covariant ObjectType> : NSObject <NSFastEnumeration>
+ (instancetype)dictionaryWithObjects:(const ObjectType[])objects
                              forKeys:(const KeyType<NSCopying>[])keys
                                count:(NSUInteger)cnt;
- (ObjectType)objectForKeyedSubscript:(KeyType)key;
- (void)enumerateKeysAndObjectsUsingBlock:(void (^)(KeyType key, ObjectType obj, BOOL* stop))block;
@end

// Page "NSMutableDictionary".
@interface NSMutableDictionary<KeyType, ObjectType> : NSDictionary <KeyType, ObjectType>
+ (instancetype)dictionary;
- (void)setObject:(ObjectType)obj forKeyedSubscript:(KeyType<NSCopying>)key;
@end

// Page "NSSet".
@interface NSSet<__covariant ObjectType> : NSObject <NSFastEnumeration>
+ (instancetype)set;
- (BOOL)containsObject:(ObjectType)anObject;
@end

// Page "NSMutableSet".
@interface NSMutableSet<ObjectType> : NSSet <ObjectType>
- (void)addObject:(ObjectType)object;
- (void)removeObject:(ObjectType)object;
@end

// Page "NSURL".
@interface NSURL : NSObject <NSCopying>
+ (instancetype)URLWithString:(NSString*)URLString;
@property(readonly, copy) NSString* absoluteString;
@property(readonly, copy) NSString* scheme;
@property(readonly, copy) NSString* path;
@property(readonly, getter=isFileURL) BOOL fileURL;
@end

// Page "NSURLRequest".
@interface NSURLRequest : NSObject
+ (instancetype)requestWithURL:(NSURL*)URL;
@property(readonly, copy) NSURL* URL;
@property(readonly, copy) NSString* HTTPMethod;
@property(readonly, copy) NSDictionary<NSString*, NSString*>* allHTTPHeaderFields;
@property(readonly, copy) NSData* HTTPBody;
@end

// Page "NSURLResponse".
@interface NSURLResponse : NSObject
@end

// Page "HTTPURLResponse" (NSHTTPURLResponse).
@interface NSHTTPURLResponse : NSURLResponse
- (instancetype)initWithURL:(NSURL*)url
                 statusCode:(NSInteger)statusCode
                HTTPVersion:(NSString*)HTTPVersion
               headerFields:(NSDictionary<NSString*, NSString*>*)headerFields;
@end

// Page "NSErrorDomain", "NSURLErrorDomain", "NSURLErrorFailingURLStringErrorKey" and
// "URLError.Code.resourceUnavailable" (-1008).
typedef NSString* NSErrorDomain;
extern NSErrorDomain const NSURLErrorDomain;
extern NSString* const NSURLErrorFailingURLStringErrorKey;
static const NSInteger NSURLErrorResourceUnavailable = -1008;

// Page "NSError".
@interface NSError : NSObject
+ (instancetype)errorWithDomain:(NSErrorDomain)domain
                           code:(NSInteger)code
                       userInfo:(NSDictionary<NSString*, id>*)dict;
@property(readonly, copy) NSErrorDomain domain;
@property(readonly) NSInteger code;
@property(readonly, copy) NSDictionary<NSString*, id>* userInfo;
@property(readonly, copy) NSString* localizedDescription;
@end

// Page "OperationQueue" (NSOperationQueue).
@interface NSOperationQueue : NSObject
@property(class, readonly, strong) NSOperationQueue* mainQueue;
- (void)addOperationWithBlock:(void (^)(void))block;
@end

// Page "NSNotification".
@interface NSNotification : NSObject
@property(readonly, retain) id object;
@end

// Pages "FileManager.SearchPathDirectory", "FileManager.SearchPathDomainMask",
// "NSSearchPathForDirectoriesInDomains(_:_:_:)", "NSHomeDirectory()",
// "NSTemporaryDirectory()".
typedef enum : NSUInteger {
    NSDocumentDirectory = 9,
    NSDesktopDirectory = 12,
    NSCachesDirectory = 13,
    NSApplicationSupportDirectory = 14,
    NSDownloadsDirectory = 15,
    NSMoviesDirectory = 17,
    NSMusicDirectory = 18,
    NSPicturesDirectory = 19,
    NSSharedPublicDirectory = 21,
} NSSearchPathDirectory;
typedef enum : NSUInteger {
    NSUserDomainMask = 1,
} NSSearchPathDomainMask;
NSArray<NSString*>* NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                        NSSearchPathDomainMask domainMask,
                                                        BOOL expandTilde);
NSString* NSHomeDirectory(void);
NSString* NSTemporaryDirectory(void);

// Dispatch (part of the system, reached through Foundation). Pages "dispatch_object_t",
// "dispatch_source_t", "dispatch_queue_t", "dispatch_source_type_t",
// "DISPATCH_SOURCE_TYPE_SIGNAL", "dispatch_source_create", "dispatch_get_main_queue",
// "dispatch_source_set_event_handler", "dispatch_resume", "dispatch_source_cancel". Under
// ARC dispatch objects are Objective-C objects.
@protocol OS_dispatch_object <NSObject>
@end
@protocol OS_dispatch_source <OS_dispatch_object>
@end
@protocol OS_dispatch_queue <OS_dispatch_object>
@end
typedef NSObject<OS_dispatch_object>* dispatch_object_t;
typedef NSObject<OS_dispatch_source>* dispatch_source_t;
typedef NSObject<OS_dispatch_queue>* dispatch_queue_t;
typedef const struct dispatch_source_type_s* dispatch_source_type_t;
extern const dispatch_source_type_t DISPATCH_SOURCE_TYPE_SIGNAL;
dispatch_queue_t dispatch_get_main_queue(void);
dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle,
                                         uintptr_t mask, dispatch_queue_t queue);
void dispatch_source_set_event_handler(dispatch_source_t source, void (^handler)(void));
void dispatch_resume(dispatch_object_t object);
void dispatch_source_cancel(dispatch_source_t source);
