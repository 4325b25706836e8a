# The two set-up commands of the README: `make run` and `make test`.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
JOBS ?= $(shell nproc)
ARGS ?=
CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The walker, the coordinator, the exporter and the export reader are the code that runs on more than
# one thread; the stress test drives them through a thousand superseded and cancelled scans of a
# changing tree, and the hung-mount test cancels a scan whose worker is stuck in the kernel; volume
# detection hands its lists over from threads that may outlive it; the administrator's scan waits for
# its helper on a thread of its own and reads its stream on the walker's; the treemap painter draws on
# any thread, and a big tree is freed on a disposer thread of its own. (The canvas's drawing pool is
# not among them: QThreadPool hands its jobs over through QtCore's locks, which TSan cannot see, so
# every job would look like a race.)
TSAN_TESTS = tst_FileScanner tst_ParallelFileScanner tst_ScanCoordinator tst_Stress tst_WorkDeques \
	tst_AppState tst_HungMount tst_VolumeDetection tst_PrivilegedScanStream tst_AdministratorScan \
	tst_FolderExporter tst_ExportReader tst_FileNode tst_TreemapPainter
SUPPRESSIONS = $(CURDIR)/tests/sanitizers
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
	LSAN_OPTIONS=suppressions=$(SUPPRESSIONS)/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(SUPPRESSIONS)/ubsan.supp
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(SUPPRESSIONS)/tsan.supp

.PHONY: deps configure build run test test-plain test-asan test-tsan clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/src/orvane $(ARGS)

# Every test: the plain build, then everything under ASan + UBSan + LSan, then the threaded code
# under TSan, each in its own build directory.
test: test-plain test-asan test-tsan

test-plain: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The Debian package is checked in the plain build: packaging instrumented binaries runs none of them.
test-asan: deps
	cmake -S . -B $(ASAN_DIR) $(CMAKE_FLAGS) -DORVANE_SANITIZE=address
	cmake --build $(ASAN_DIR) -j $(JOBS)
	$(ASAN_ENV) ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS) -E '^desktop_package$$'

test-tsan: deps
	cmake -S . -B $(TSAN_DIR) $(CMAKE_FLAGS) -DORVANE_SANITIZE=thread
	cmake --build $(TSAN_DIR) -j $(JOBS) --target $(TSAN_TESTS)
	$(TSAN_ENV) ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -R '^($(subst $() ,|,$(TSAN_TESTS)))$$'

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR)

# Installing from the build: `make install` into /usr/local, `make install PREFIX=...` elsewhere
# (DESTDIR=... stages it); `make package` leaves the Debian package in the build directory.
PREFIX ?= /usr/local

.PHONY: install package

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	cmake --build $(BUILD_DIR) --target package
