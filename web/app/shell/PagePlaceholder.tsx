// Stand-in for a page that is still being built.
export function PagePlaceholder({ title }: { title: string }) {
  return (
    <div className="fade-in rounded-2xl border border-slate-200 bg-white p-8 text-slate-600 shadow-soft">
      <h1 className="text-xl font-bold text-slate-900">{title}</h1>
      <p className="mt-2 text-sm">Esta página ainda está em construção.</p>
    </div>
  );
}
