#pragma once

#include "platform/core/Exceptions.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The framework's two-dimensional array: (row, column), both zero-based and bounds-checked,
// sized by upper bounds (-1: none). Storage is one contiguous block, row after row.
template<class T>
class Table {
public:
    Table() = default;
    Table(int rowUbound, int columnUbound) { Redim(rowUbound, columnUbound); }

    // Ubound(1) is the last row, Ubound(2) the last column (-1 when there are none).
    int Ubound(int dimension) const
    {
        if (dimension == 1)
            return m_rows - 1;
        if (dimension == 2)
            return m_columns - 1;
        throw OutOfBoundsException("Ubound dimension " + std::to_string(dimension));
    }
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // Resizes to the given upper bounds, keeping the cells that still fit.
    void Redim(int rowUbound, int columnUbound)
    {
        if (rowUbound < -1 || columnUbound < -1)
            throw OutOfBoundsException("Redim " + std::to_string(rowUbound) + ", " + std::to_string(columnUbound));
        const int rows = rowUbound + 1;
        const int columns = columnUbound + 1;
        if (columns == m_columns) {
            m_cells.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns));
            m_rows = rows;
            return;
        }
        std::vector<T> cells(static_cast<size_t>(rows) * static_cast<size_t>(columns));
        const int keepRows = std::min(rows, m_rows);
        const int keepColumns = std::min(columns, m_columns);
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepColumns; ++c)
                cells[index(r, c, columns)] = std::move(m_cells[index(r, c, m_columns)]);
        m_cells = std::move(cells);
        m_rows = rows;
        m_columns = columns;
    }

    T& operator()(int row, int column) { return m_cells[checkedIndex(row, column)]; }
    const T& operator()(int row, int column) const { return m_cells[checkedIndex(row, column)]; }
    void setCell(int row, int column, T value) { m_cells[checkedIndex(row, column)] = std::move(value); }

    // Reserves room for `rows` rows without changing the bounds.
    void reserveRows(int rows) { m_cells.reserve(static_cast<size_t>(rows) * static_cast<size_t>(m_columns)); }

private:
    static size_t index(int row, int column, int columns)
    {
        return static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column);
    }
    size_t checkedIndex(int row, int column) const
    {
        if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
            throw OutOfBoundsException("cell (" + std::to_string(row) + ", " + std::to_string(column) + ") outside (" +
                                       std::to_string(m_rows - 1) + ", " + std::to_string(m_columns - 1) + ")");
        return index(row, column, m_columns);
    }

    std::vector<T> m_cells;
    int m_rows = 0;
    int m_columns = 0;
};

} // namespace platform
