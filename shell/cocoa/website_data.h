#pragma once
// The application's persistent website data store: WebKit's default store, which keeps
// local storage, IndexedDB and cookies in the application's own container, so a login
// survives restarts. Every web view shares it.

#import <WebKit/WebKit.h>

namespace tallowick::shell::cocoa {

[[nodiscard]] WKWebsiteDataStore* application_data_store();

}  // namespace tallowick::shell::cocoa
