#pragma once
// The maker's step list read as one letter a row, for comparing with a table.
#include <QString>

#include "app/maker/maker_step_list.h"

namespace rirazovar::testing {

// C current, D done (clickable), R reachable ahead, - not reached.
inline QString rowsOf(const MakerStepList& list)
{
    QString rows;
    for (const MakerStep step : MakerStep::all()) {
        const auto& state = list.row(step).state();
        rows += state.current ? 'C' : state.done ? 'D' : state.reachable ? 'R' : '-';
    }
    return rows;
}

}  // namespace rirazovar::testing
