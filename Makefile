# Front door of the build: `make run`, `make test` and `make bench` install
# what is missing, configure, build and run. CMake with Ninja does the real
# work.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
SOURCE_DIR := $(abspath .)

# ccache is shared between checkouts on one machine: paths are made relative
# to the source root so a fresh clone hits the objects of an earlier build.
export CCACHE_BASEDIR := $(SOURCE_DIR)
export CCACHE_NOHASHDIR := true
export CCACHE_SLOPPINESS := time_macros,include_file_mtime,include_file_ctime
# The default 5 GB cache is too small for the normal, ThreadSanitizer and
# AddressSanitizer builds together: entries of one evicted the others, so a
# fresh clone recompiled most files even with an unchanged tree.
export CCACHE_MAXSIZE ?= 16G

TSAN_BUILD_DIR ?= build-tsan
# Reports fail the run; the suppressions cover only races inside Qt, which
# is not built with the sanitizer and so hides its own locking from it. A
# suppression matches only a report whose stacks the tool can name: the
# longer history keeps the earlier access's stack on busy threads (a task
# queued on a pool, freed by its thread seconds later).
TSAN_OPTIONS_VALUE := halt_on_error=0 exitcode=66 second_deadlock_stack=1 history_size=7 suppressions=$(SOURCE_DIR)/tests/tsan.supp

# The tests built with AddressSanitizer (use after free, overflows). Leak
# reports are off: Qt keeps process-wide objects until exit.
ASAN_BUILD_DIR ?= build-asan
ASAN_OPTIONS_VALUE := detect_leaks=0 abort_on_error=0
# The data area runs about 2.5 times slower under the sanitizer (six minutes
# here, over fifteen while other builds share the cores), so the normal
# 15-minute time-out of an area is too tight. The same holds under the
# thread sanitizer: importExport-4 took ten minutes alone and over fifteen
# beside other builds.
ASAN_TEST_TIMEOUT ?= 2700
TSAN_TEST_TIMEOUT ?= $(ASAN_TEST_TIMEOUT)
# Qt Test stops a test function after five minutes; the sync crash test's
# rows take one to two minutes each normally, over five under a sanitizer
# while other builds share the cores.
SANITIZER_FUNCTION_TIMEOUT_MS ?= 1800000

# The libFuzzer targets, built with Debian's clang and AddressSanitizer in a
# folder of their own. Each runs FUZZ_SECONDS on a working copy of its seed
# corpus; new inputs it finds stay in $(FUZZ_BUILD_DIR)/corpus.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS := bibtex metadata ris nbib ovid endnote_xml zotero_rules citation_request citation_object references extractor user_documents_page zotero_answers

# The fixed port of the local web service that `make run` starts the program
# against; RUN_ARGS go to the program.
RUN_PORT ?= 8923
RUN_ARGS ?=

.PHONY: all deps configure build run test test-under-load test-crash test-two-writers bench tsan asan fuzz extraction-data evaluation-set pictures libreoffice-test clean

all: build

deps:
	bash tools/install-deps.sh

$(BUILD_DIR)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program and the local web service: the tests are not needed to run.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvanta-dorazer corvanta_local_web_service
	bash tools/run-with-local-service.sh $(BUILD_DIR) $(RUN_PORT) $(RUN_ARGS)

test: build
	cd $(BUILD_DIR) && { ctest --output-on-failure -j $(JOBS) || { bash $(CURDIR)/tools/print-test-failures.sh Testing/Temporary/LastTest.log; exit 1; }; }

# The whole suite three times while busy loops occupy every core, then three
# times on two cores; prints each run's wall and CPU time (tools/ script says
# more). TEST_LOAD_RUNS sets the runs per phase; TEST_REGEX picks some tests.
TEST_LOAD_RUNS ?= 3
test-under-load: build
	BUILD_DIR=$(BUILD_DIR) RUNS=$(TEST_LOAD_RUNS) TEST_REGEX="$(TEST_REGEX)" bash tools/test-under-load.sh

# The crash tests' rows (stores killed mid-change and mid-sync), each run
# CRASH_RUNS times, CRASH_JOBS at once beside CRASH_HOGS busy loops; prints
# each failure with its seed and log and a count per row (tools/ script says
# more). CRASH_ROWS picks rows by "Class function:tag"; set
# CORVANTA_KILL_TEST_SEED to replay a seed. Never part of `test`.
CRASH_RUNS ?= 20
CRASH_JOBS ?= 2
CRASH_HOGS ?= 1
CRASH_ROWS ?= .
test-crash: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tst_data tst_importExport
	BUILD_DIR=$(BUILD_DIR) RUNS=$(CRASH_RUNS) JOBS=$(CRASH_JOBS) HOGS=$(CRASH_HOGS) ROWS="$(CRASH_ROWS)" bash tools/crash-stress.sh

# Two processes writing one library past the program's lock, each adding
# TWO_WRITERS_DOCUMENTS documents one at a time beside busy loops on one
# processor, TWO_WRITERS_RUNS times; prints each run and the runs damaged.
# `make test` runs a few short runs of the same test. Never part of `test`.
TWO_WRITERS_RUNS ?= 50
TWO_WRITERS_DOCUMENTS ?= 2000
test-two-writers: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tst_data
	cd $(BUILD_DIR) && CORVANTA_TWO_WRITERS_RUNS=$(TWO_WRITERS_RUNS) CORVANTA_TWO_WRITERS_DOCUMENTS=$(TWO_WRITERS_DOCUMENTS) \
		CORVANTA_TEST_CLASSES=TwoWritersOnOneLibraryTest QTEST_FUNCTION_TIMEOUT=7200000 $(CURDIR)/tests/run-test.sh $$PWD/bin/tst_data \
		twoWritersNeverDamageTheLibrary

# The real program under a virtual display, killed or quit while 20,000
# entries go into a library of 20,000 and again into one of 40,000; the next
# start imports again what was cut short. Tens of minutes; never part of `test`.
test-crash-large: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target corvanta-dorazer corvanta_local_web_service tst_endToEnd
	cd $(BUILD_DIR) && CORVANTA_SOURCE_DIR=$(CURDIR) CORVANTA_BUILD_DIR=$$PWD CORVANTA_LARGE_LIBRARY_RUNS=1 \
		CORVANTA_TEST_CLASSES=EndToEndTest QTEST_FUNCTION_TIMEOUT=3600000 $(CURDIR)/tests/run-test.sh $$PWD/bin/tst_endToEnd \
		aKillDuringAnImportIntoALargeLibrary aQuitDuringAReimportIntoALargeLibrary

# Regenerates the committed extraction data (word lists, journals, reference
# models, line classifiers) and its manifest, which names the packages, versions
# and licences of all it draws on; installs its own packages. Never part of `test`.
extraction-data: configure
	BUILD_DIR=$(BUILD_DIR) bash tools/extraction-data/make-extraction-data.sh

# The evaluation set of real layouts the PDF import benchmark reads
# (bench_evaluation_set): publisher classes and their shipped samples.
evaluation-set:
	BUILD_DIR=$(BUILD_DIR) bash tools/extraction-eval/make-evaluation-set.sh

# Redraws the program's own small pictures (tools/pictures) into resources/.
pictures: configure
	cmake --build $(BUILD_DIR) --target corvanta_draw_pictures
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/bin/corvanta_draw_pictures resources

# The tests built with ThreadSanitizer, in a build folder of their own.
tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCORVANTA_SANITIZER=thread -DCORVANTA_TEST_TIMEOUT=$(TSAN_TEST_TIMEOUT)
	cmake --build $(TSAN_BUILD_DIR) -j $(JOBS)
	cd $(TSAN_BUILD_DIR) && TSAN_OPTIONS="$(TSAN_OPTIONS_VALUE)" QTEST_FUNCTION_TIMEOUT=$(SANITIZER_FUNCTION_TIMEOUT_MS) ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCORVANTA_SANITIZER=address -DCORVANTA_TEST_TIMEOUT=$(ASAN_TEST_TIMEOUT)
	cmake --build $(ASAN_BUILD_DIR) -j $(JOBS)
	cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS="$(ASAN_OPTIONS_VALUE)" QTEST_FUNCTION_TIMEOUT=$(SANITIZER_FUNCTION_TIMEOUT_MS) ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD_DIR) --target run-benchmarks

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCORVANTA_SANITIZER=address -DCORVANTA_FUZZ=ON
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) $(addprefix --target fuzz_,$(FUZZ_TARGETS))
	for target in $(FUZZ_TARGETS); do \
	    mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$target && \
	    ASAN_OPTIONS="$(ASAN_OPTIONS_VALUE)" $(FUZZ_BUILD_DIR)/bin/fuzz_$$target \
	        -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 \
	        -artifact_prefix=$(FUZZ_BUILD_DIR)/ \
	        $(FUZZ_BUILD_DIR)/corpus/$$target fuzz/corpus/$$target || exit 1; \
	done

# The extension installed, listed and removed by LibreOffice's own unopkg.
# LibreOffice is no default dependency (libreoffice-core alone is about
# 215 MB installed), so this target brings it in itself.
libreoffice-test: configure
	apt-get install -y --no-install-recommends libreoffice-core
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tst_wordPluginInstaller
	cd $(BUILD_DIR) && CORVANTA_TEST_CLASSES=RealUnopkgTest ../tests/run-test.sh bin/tst_wordPluginInstaller

clean:
	rm -rf $(BUILD_DIR) $(TSAN_BUILD_DIR) $(ASAN_BUILD_DIR) $(FUZZ_BUILD_DIR)
