// The page for addresses that have none (in-app navigation, /404.html).
export default function NotFoundPage() {
  return (
    <main className="flex min-h-screen items-center justify-center p-6">
      <div className="flex items-center gap-5">
        <h1 className="border-r pr-5 text-2xl font-medium">404</h1>
        <h2 className="text-sm">This page could not be found.</h2>
      </div>
    </main>
  );
}
