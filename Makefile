# Orvanta: the README commands (`make run`, `make test`) and the developer targets.
# Every target installs what is missing first (scripts/bootstrap is idempotent).

.PHONY: run test build bench fmt fmt-check bootstrap clean

run: build
	@scripts/run

test:
	@scripts/test-all

build: bootstrap
	@scripts/build

bench: build
	@scripts/bench

bootstrap:
	@scripts/bootstrap

fmt: bootstrap
	@scripts/fmt

fmt-check: bootstrap
	@scripts/fmt --check

clean:
	rm -rf build web/dist
