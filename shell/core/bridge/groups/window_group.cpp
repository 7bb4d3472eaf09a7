/*
 * Joins the double-click maximise toggle and the rows of window_query_rows() in one table, from
 * which both the group and its documentation are made. The toggle reads the window's sizing from
 * the Host, refuses a window that is not resizable, and otherwise asks for the opposite of the
 * state it just read.
 */
#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

// The drag region's double click: the caller's own window.
// A window that cannot be resized is not maximised either.
Answer toggle_maximize(Host& host, const Call& call, const Args&) {
    const std::string_view label = call.caller.window_label;
    TRY_ASSIGN(sizing, host.window_sizing(label));
    if (!sizing.resizable) {
        return std::unexpected("the window \"" + std::string(label) +
                               "\" cannot be maximised: it is not resizable");
    }
    host.set_maximized(label, !sizing.maximized);
    return Json();
}

const OperationTable<Host>& window_operations() {
    static const OperationTable<Host> table = [] {
        OperationTable<Host> rows = {
            {.name = "internal_toggle_maximize",
             .result = "`null`; maximises the window or restores it",
             .result_type = "null",
             .answer = &toggle_maximize},
        };
        // The returned table is a temporary that lives until the loop ends, so its rows can be
        // moved out instead of copied.
        for (OperationRow<Host>& row : window_query_rows()) rows.push_back(std::move(row));
        return rows;
    }();
    return table;
}

}  // namespace

OperationGroup window_group(Host& host) { return make_group(window_operations(), host); }

std::vector<OperationDoc> window_operation_docs() { return docs_of(window_operations()); }

}  // namespace tallowick::shell::bridge
