// Loading a heavy view or dialog the first time it is shown: the component's code comes from its
// own chunk, with a skeleton of the right shape while it arrives.
import { lazy, Suspense, type ComponentType, type ReactNode } from "react";
import { PageLoading } from "./PageLoading";

type Loader<P> = () => Promise<{ default: ComponentType<P> }>;

/** A component that loads `loader` on first render and shows `placeholder` until then. */
export function lazyLoad<P extends object>(
  loader: Loader<P>,
  placeholder: ReactNode = <PageLoading shape="default" />,
) {
  const Lazy = lazy(loader) as ComponentType<P>;
  return function LazyLoaded(props: P) {
    return (
      <Suspense fallback={placeholder}>
        <Lazy {...props} />
      </Suspense>
    );
  };
}

/** lazyLoad for dialogs: the placeholder is shaped like a dialog. */
export function lazyDialog<P extends object>(loader: Loader<P>) {
  return lazyLoad(loader, <PageLoading shape="dialog" />);
}
