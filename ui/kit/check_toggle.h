#pragma once

// Toggles the box of one row of a check-box list. When that row is selected
// and the other selected rows are not to be kept (Ctrl not held), they are
// first given the state the row is about to take, so all selected rows end up
// alike. Rows offers GetItemCount, IsSelected, GetCheckState and SetCheckState.
template <typename Rows>
void ToggleCheck(Rows& rows, int row, bool keepOthers) {
    const bool ticked = !rows.GetCheckState(row);
    if (!keepOthers && rows.IsSelected(row)) {
        const int count = rows.GetItemCount();
        for (int index = 0; index < count; ++index)
            if (index != row && rows.IsSelected(index)) rows.SetCheckState(index, ticked);
    }
    rows.SetCheckState(row, ticked);
}
