#pragma once
// A failed SQLite call inside the database's SQLite form, with the text the
// operator reads: the file's name and the cause. ResultsDatabase's calls
// catch it and return the text; it never leaves the library.
#include <stdexcept>
#include <string>

namespace vantrel {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vantrel
