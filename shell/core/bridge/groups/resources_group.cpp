/*
 * Gives pages one operation, `close`, which drops what a resource id names from the ResourceTable
 * the group is built on; the group and its documentation are made from the same table of rows.
 */
#include "groups.h"

namespace tallowick::shell::bridge {
namespace {

const OperationTable<ResourceTable>& resources_operations() {
    static const OperationTable<ResourceTable> table = {
        {.name = "close",
         .args = {arg::u32("rid")},
         .result = "`null`; releases an object the shell keeps for the page (error for an "
                   "unknown id)",
         .result_type = "null",
         .answer = [](ResourceTable& resources, const Call&, const Args& args) -> Answer {
             // TRY returns early with the table's error, so the null answer below is reached only
             // after a successful close.
             TRY(resources.close(args.u32("rid")));
             return Json();
         }},
    };
    return table;
}

}  // namespace

OperationGroup resources_group(ResourceTable& resources) {
    return make_group(resources_operations(), resources);
}

std::vector<OperationDoc> resources_operation_docs() { return docs_of(resources_operations()); }

}  // namespace tallowick::shell::bridge
