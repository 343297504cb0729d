#pragma once
// How many SQL statements a call runs on one connection, to show that identifier lists are cut into
// runs or that an answer needs no database at all.
#include <sqlite3.h>

namespace rirazovar::testing {

template <typename Call>
int statementsOf(sqlite3* connection, Call call)
{
    int statements = 0;
    sqlite3_trace_v2(
        connection, SQLITE_TRACE_STMT,
        [](unsigned, void* context, void*, void*) {
            ++*static_cast<int*>(context);
            return 0;
        },
        &statements);
    call();
    sqlite3_trace_v2(connection, 0, nullptr, nullptr);
    return statements;
}

}  // namespace rirazovar::testing
