#pragma once

namespace bench {

// Runs the benchmarks of this program, then prints one table: each operation as the program
// does it ("<operation>/pelk") beside the same bytes through plain buffered I/O
// ("<operation>/plain"), with the ratio of the two, and beside plain I/O that also syncs what
// the program syncs ("<operation>/plain+sync") where there is such a row.
int runAndReport(int argc, char **argv);

} // namespace bench
