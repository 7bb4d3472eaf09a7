#include "website_data.h"

namespace tallowick::shell::cocoa {

WKWebsiteDataStore* application_data_store() { return [WKWebsiteDataStore defaultDataStore]; }

}  // namespace tallowick::shell::cocoa
