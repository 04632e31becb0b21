/// <reference types="vite/client" />
declare const __LOCAL_ADMIN_NAME__: string;
declare const __EMPLOYER_NAME__: string;
declare const __EMPLOYER_CNPJ__: string;
declare const __PLACEHOLDER_EMPLOYER_CNPJ__: string;
