# The handling flow: what installing the reporter costs the program's start.
brenvoll_bench(ReporterInstallBench SOURCES flow/InstallBench.cpp DEPS brenvoll::crash_program)
