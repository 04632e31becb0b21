export function LoadingScreen() {
  return (
    <div role="status" aria-label="Carregando" className="initial-loading-screen">
      <span className="initial-loading-spinner" />
    </div>
  );
}
