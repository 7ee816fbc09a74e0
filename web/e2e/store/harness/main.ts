// Browser entry of the store tests: puts the real store layer on `window.store` so the tests can
// drive it through page.evaluate, with the texts of the error toasts raised so far.
import { toast } from "sonner";
import * as store from "../../../src/store";
import { selectAllRows } from "../../../src/store/remote";
import { pullKind } from "../../../src/store/pull";
import { taskKind } from "../../../src/store/entities/task";

const harness = {
  ...store,
  selectAllRows,
  pullKind,
  taskKind,
  errorToasts: () =>
    toast
      .getHistory()
      .filter((t) => "type" in t && t.type === "error")
      .map((t) => String("title" in t ? t.title : "")),
};

declare global {
  interface Window {
    store: typeof harness;
  }
}

window.store = harness;
document.body.dataset.ready = "true";
