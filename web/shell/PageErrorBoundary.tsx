// Keeps a failing page inside the shell: the sidebar, the top bar and every
// other page go on working, and the user gets a way back.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { TriangleAlert } from 'lucide-react';
import { isOfflineFailure, isPageLoadFailure, retryFailedPages } from '../shared/lazyPage';

interface Props {
  children: ReactNode;
  /** Leads back to a place that works: the module's start page. */
  goBack: () => void;
  backLabel?: string;
  /** A new value (another page) clears the error. */
  resetKey: string;
}

interface State {
  error: unknown;
  failedKey: string | null;
}

export class PageErrorBoundary extends Component<Props, State> {
  state: State = { error: null, failedKey: null };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error };
  }

  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    if (state.error !== null && state.failedKey !== null && state.failedKey !== props.resetKey) return { error: null, failedKey: null };
    return null;
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Falha ao exibir a página', error, info.componentStack);
    this.setState({ failedKey: this.props.resetKey });
  }

  render() {
    if (this.state.error === null) return this.props.children;
    const notLoaded = isPageLoadFailure(this.state.error);
    const offline = isOfflineFailure(this.state.error);
    const retry = () => {
      if (notLoaded) retryFailedPages();
      this.setState({ error: null, failedKey: null });
    };
    return (
      <div role="alert" className="mx-auto max-w-xl rounded-2xl border border-red-200 bg-white p-6 text-sm text-slate-700 shadow-sm">
        <h2 className="flex items-center gap-2 text-base font-bold text-red-800">
          <TriangleAlert size={20} aria-hidden />
          {notLoaded ? 'Não foi possível carregar esta página' : 'Esta página encontrou um erro'}
        </h2>
        <p className="mt-3">
          {offline
            ? 'O servidor não pôde ser alcançado. Verifique a conexão e tente novamente. Os dados lançados continuam guardados.'
            : notLoaded
              ? 'Verifique a conexão e tente novamente. Os dados lançados continuam guardados.'
              : 'Não foi possível exibir esta página. Os dados lançados continuam guardados, e as outras páginas seguem funcionando.'}
        </p>
        <div className="mt-4 flex flex-wrap gap-2">
          <button type="button" onClick={this.props.goBack} className="rounded-xl bg-forest-900 px-4 py-2 font-semibold text-white hover:bg-forest-800">
            {this.props.backLabel ?? 'Voltar ao início do módulo'}
          </button>
          <button type="button" onClick={retry} className="rounded-xl border border-slate-300 px-4 py-2 font-semibold text-slate-700 hover:bg-slate-50">
            Tentar novamente
          </button>
        </div>
      </div>
    );
  }
}
