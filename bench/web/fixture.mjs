// A register of any size for the browser benchmark and the page screenshots:
// employees spread over six stores and eight job titles, some critical, some
// without formal employment, some serving notice, with occurrences in the
// current month. Deterministic for a given size and day.

const FIRST = ['Ana', 'Bruno', 'Carla', 'Diego', 'Elaine', 'Fábio', 'Gabriela', 'Heitor', 'Íris', 'João', 'Karina', 'Luís', 'Márcia', 'Nélson', 'Otávio', 'Paula', 'Raquel', 'Sérgio', 'Tânia', 'Vítor'];
const LAST = ['Araújo', 'Barbosa', 'Conceição', 'Dias', 'Esteves', 'Ferreira', 'Gonçalves', 'Henriques', 'Lima', 'Magalhães', 'Nascimento', 'Oliveira', 'Pereira', 'Queiroz', 'Ribeiro', 'Souza'];
export const STORES = ['Loja Centro', 'Loja Norte', 'Loja Sul', 'Loja Leste', 'Loja Oeste', 'Loja Jardim América'];
export const POSITIONS = ['Operador de caixa', 'Repositor', 'Gerente', 'Subgerente', 'Açougueiro', 'Padeiro', 'Auxiliar de serviços gerais', 'Fiscal de prevenção de perdas'];

const ROLE_GENDER = { 'Operador de caixa': 'Feminino', 'Auxiliar de serviços gerais': 'Feminino', Repositor: 'Masculino', Subgerente: 'Masculino' };

const pad = (n) => String(n).padStart(2, '0');
const iso = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const addDays = (text, n) => {
  const d = new Date(`${text}T12:00:00`);
  d.setDate(d.getDate() + n);
  return iso(d);
};

/** Local-storage entries (key → text) of a register with `size` employees, as seen on `today` ("YYYY-MM-DD"). */
export function registerFixture(size, today = iso(new Date())) {
  const month = today.slice(0, 7);
  const employees = [];
  const occurrences = [];
  for (let i = 0; i < size; i++) {
    const id = 1_700_000_000_000 + i;
    const hiredAt = addDays(today, -((i * 37) % 1400) - 10);
    const formal = i % 9 !== 4;
    const record = {
      id,
      employee: `${FIRST[i % FIRST.length]} ${LAST[(i * 7) % LAST.length]} ${LAST[(i * 3 + 5) % LAST.length]}`,
      cpf: `${String(100 + (i % 900)).padStart(3, '0')}.${String(200 + ((i * 7) % 800)).padStart(3, '0')}.${String(300 + ((i * 13) % 700)).padStart(3, '0')}-${pad(i % 100)}`,
      store: STORES[i % STORES.length],
      role: POSITIONS[(i * 5) % POSITIONS.length],
      hiredAt,
      birthDate: `${1970 + (i % 35)}-${pad(1 + (i % 12))}-${pad(1 + (i % 28))}`,
      // Consistent with the job title, so the frame's gender rule changes nothing on load.
      gender: ROLE_GENDER[POSITIONS[(i * 5) % POSITIONS.length]] ?? (i % 2 ? 'Feminino' : 'Masculino'),
      formalEmployment: formal,
      ...(formal ? {} : { unregisteredStartDate: hiredAt, unregisteredReason: 'Período de teste' }),
      receivesTransit: i % 7 !== 3,
      receivesCostAssistance: i % 7 === 3,
      costAssistanceAmount: i % 7 === 3 ? 300 : 0,
      cardType: i % 3 ? 'Rodalto' : 'Ótimo',
      card: '',
      cardDailyFare: 4.5,
      dailyFare: 4.5,
      cardAmount: 99,
      amount: 99,
      rechargeDate: `${month}-${pad(1 + (i % 28))}`,
      creditDate: `${month}-${pad(Math.min(28, 4 + (i % 28)))}`,
      advance: 3,
      status: 'Próximo',
      scheduleType: '6x1',
      scheduleStartDate: hiredAt,
      workDays: [1, 2, 3, 4, 5, 6],
      active: true,
      employmentStatus: 'Ativo',
      experienceCritical: i % 25 === 0,
      experienceDays: 90,
      ...(i % 40 === 7 ? { noticeStart: addDays(today, -5), noticeEnd: addDays(today, 25) } : {}),
      // A termination a few days ahead: "Desligamento em andamento".
      ...(i % 40 === 2 ? { terminationDate: addDays(today, 5), noticeStart: addDays(today, -25), noticeEnd: addDays(today, 5) } : {}),
    };
    employees.push(record);
    if (i % 3 === 0) {
      const types = ['Falta', 'Atestado', 'Atraso', 'Vale', 'Feriado trabalhado'];
      const type = types[i % types.length];
      occurrences.push({
        id: id + 1, employeeId: id, type, note: '', date: `${month}-${pad(1 + (i % 27))}`,
        ...(type === 'Atestado' ? { days: 1 + (i % 3) } : {}),
        ...(type === 'Atraso' ? { hours: 0, minutes: 10 + (i % 40) } : {}),
        ...(type === 'Vale' ? { amount: 50 } : {}),
      });
    }
  }
  return {
    fendral_db_v3: JSON.stringify({ employees, events: [] }),
    fendral_hr_occurrences: JSON.stringify(occurrences),
    fendral_stores_v2: JSON.stringify(STORES),
    tarvo_tax_companies: JSON.stringify(STORES),
    fendral_positions: JSON.stringify(POSITIONS),
  };
}

/**
 * The group's size of data, as the server benchmark builds it: 1,000
 * employees with 36 months of recharge events and payroll entries, about
 * 13 MiB of JSON. A state document (revision 1).
 */
export function groupDocument() {
  const stores = ['Loja Centro', 'Loja Norte', 'Loja Sul', 'Loja Varnela', 'Loja Ostrelha'];
  const employees = [];
  const events = [];
  const entries = [];
  const occurrences = [];
  const positions = ['Operador de caixa', 'Repositor', 'Gerente'];
  for (let e = 0; e < 1000; e++) {
    const id = 1_700_000_000_000 + e;
    const role = positions[e % positions.length];
    employees.push({
      id, employee: `Funcionário Número ${e}`, cpf: `123.456.789-${10 + (e % 90)}`, role,
      // Consistent with the job title, so the frame's gender rule changes nothing on load.
      store: stores[e % 5], hiredAt: '2023-03-15', birthDate: '1990-07-21', gender: ROLE_GENDER[role] ?? (e % 2 ? 'Masculino' : 'Feminino'),
      phone: '(47) 99999-0000', formalEmployment: true, receivesTransit: true, receivesCostAssistance: false,
      costAssistanceAmount: 0, cardType: 'Rodalto', card: '', cardDailyFare: 12.4, cardAmount: 272.8, dailyFare: 12.4,
      amount: 272.8, rechargeDate: '2026-12-05', creditDate: '2026-12-08', advance: 3, status: 'Pendente',
      scheduleType: '6x1', scheduleStartDate: '2026-12-01', workDays: [1, 2, 3, 4, 5, 6], active: true,
      employmentStatus: 'Ativo', experienceDays: 90,
    });
    for (let m = 0; m < 36; m++) {
      const month = `${2024 + Math.floor(m / 12)}-${pad((m % 12) + 1)}`;
      events.push({
        id: 1_710_000_000_000 + e * 36 + m, employeeId: id, period: month, scheduledDate: `${month}-05`, completedDate: `${month}-05`,
        chargedDays: 22, cardAmount: 272.8, totalAmount: 272.8,
      });
      entries.push({
        id: 1_730_000_000_000 + e * 36 + m, employeeId: id, period: month, salary: 2100.5, advance: 840.2, vacation: 0, severance: 0,
        salaryPaidAt: `${month}-05`, advancePaidAt: `${month}-20`,
      });
      if (m % 6 === 0) occurrences.push({ id: 1_720_000_000_000 + e * 36 + m, employeeId: id, type: 'Falta', date: `${month}-10`, note: 'Sem justificativa' });
    }
  }
  return {
    revision: 1, employees, events, occurrences, stores, positions,
    unregisteredReasons: ['Experiência'],
    settings: { advanceDays: 3, financialEntries: entries, taxEntries: [], taxCompanies: stores, companyCnpjs: {} },
  };
}
