// A schedule file the user may not write, as an unprivileged user meets it: the save is
// refused with the usual message and the file keeps its bytes, owner and mode.
#include <gtest/gtest.h>

#include "TableRows.h"
#include "base/Exceptions.h"
#include "grid/DelimitedRows.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

TEST(ProtectedSchedule, SaveRaisesCannotCreateAndKeepsTheFile) {
  TempDir dir;
  const std::string old = "Sales\t/cfg/sales.cfg\td|1|2004-03-15\r\n";
  const std::string file = WriteReadOnlyFile(dir, "schedfile.dat", old);
  const CellTable table = TableWithData(3, {{"Stock", "/cfg/stock.cfg", "w|1|2004-03-15"}});

  const int result = RunUnprivileged([&] {
    try {
      SaveRowsToDelimitedFile(table, file, '\t', false);
    } catch (const EFCreateError& error) {
      return error.Message() == "Cannot create file " + file ? 0 : 2;
    } catch (...) {
      return 3;
    }
    return 1;
  });
  EXPECT_EQ(result, 0) << "1: no error, 2: another message, 3: another error class";
  EXPECT_TRUE(ReadOnlyFileKept(file, old));
}

}  // namespace
