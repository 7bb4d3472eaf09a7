// The URL API setters: the input's first byte picks a setter, then the first line is a
// URL and the second the value to set. After the setter the URL must still keep the
// record's invariants (url_invariants.h); a setter never fails, it may only ignore the
// value.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "url.h"
#include "url_invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tallowick;
    if (size < 1) return 0;
    const std::uint8_t selector = data[0];
    const auto fields = fuzz::split_fields(data + 1, size - 1, 2);
    auto parsed = url::parse(fields[0]);
    if (!parsed) return 0;
    url::Url u = std::move(*parsed);
    const std::string_view value = fields.size() > 1 ? fields[1] : std::string_view();
    switch (selector % 9) {
        case 0:
            u.set_protocol(value);
            break;
        case 1:
            u.set_username(value);
            break;
        case 2:
            u.set_password(value);
            break;
        case 3:
            u.set_host(value);
            break;
        case 4:
            u.set_hostname(value);
            break;
        case 5:
            u.set_port(value);
            break;
        case 6:
            u.set_pathname(value);
            break;
        case 7:
            u.set_search(value);
            break;
        default:
            u.set_hash(value);
            break;
    }
    fuzz::check_url_record(u);
    return 0;
}
